#include "host/plot/render_paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vel::host {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// De Boor's algorithm on the (rational) control points.
Vec3 splinePoint(const Spline& s, double u) {
  int p = s.degree, n = static_cast<int>(s.controlPoints.size()) - 1;
  const auto& k = s.knots;
  int span = p;
  while (span < n && u >= k[span + 1]) ++span;
  std::vector<std::array<double, 4>> d(p + 1);
  for (int j = 0; j <= p; ++j) {
    const Vec3& c = s.controlPoints[span - p + j];
    double w = s.weights.size() == s.controlPoints.size() ? s.weights[span - p + j] : 1;
    d[j] = {c.x * w, c.y * w, c.z * w, w};
  }
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      double lo = k[span - p + j], hi = k[span + 1 + j - r];
      double a = hi - lo == 0 ? 0 : (u - lo) / (hi - lo);
      for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
    }
  }
  double w = d[p][3] == 0 ? 1 : d[p][3];
  return {d[p][0] / w, d[p][1] / w, d[p][2] / w};
}

// An edge of a hatch: the unit circle mapped onto the edge's circle or ellipse.
void appendHatchArc(PaperPath& path, const Affine& toPaper, const HatchEdge& edge) {
  bool circular = edge.kind == HatchEdge::Kind::Arc;
  double major = circular ? edge.radius : std::hypot(edge.majorAxis.x, edge.majorAxis.y);
  double ratio = circular ? 1 : edge.ratio;
  double angle = circular ? 0 : std::atan2(edge.majorAxis.y, edge.majorAxis.x);
  if (major <= 0) return;
  PathArc arc;
  arc.toPaper = Affine::scale(major, major * ratio)
                    .then(Affine::rotate(angle))
                    .then(Affine::translate(edge.center))
                    .then(toPaper);
  arc.radius = 1;
  double s = edge.startAngle * std::numbers::pi / 180, t = edge.endAngle * std::numbers::pi / 180;
  if (edge.counterClockwise) {
    while (t <= s) t += kTwoPi;
    arc.start = s, arc.end = t;
  } else {
    // Clockwise edges store their angles mirrored.
    double a0 = -s, a1 = -t;
    while (a1 >= a0) a1 -= kTwoPi;
    arc.start = a0, arc.end = a1, arc.clockwise = true;
  }
  path.arcTo(arc);
}

}  // namespace

void appendBulgeSegment(PaperPath& path, const Affine& toPaper, const Vec3& p, const Vec3& q,
                        double bulge) {
  if (std::abs(bulge) < 1e-12) {
    path.lineTo(toPaper.apply(q));
    return;
  }
  if (p.x == q.x && p.y == q.y) return;
  BulgeArc a = bulgeArc(p, q, bulge);
  path.arcTo({toPaper, a.center, a.radius, a.startAngle, a.startAngle + a.sweep, bulge < 0});
}

void appendTaperedSegment(PaperPath& path, const Affine& toPaper, const Vec3& p, const Vec3& q,
                          double bulge, double w0, double w1) {
  // Sample the centre line, then offset by half the width interpolated along it.
  std::vector<Vec3> pts, normals;
  double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
  if (chord == 0) return;
  if (std::abs(bulge) < 1e-12) {
    pts = {p, q};
    normals = {{-dy / chord, dx / chord, 0}, {-dy / chord, dx / chord, 0}};
  } else {
    BulgeArc arc = bulgeArc(p, q, bulge);
    double side = bulge > 0 ? 1 : -1;
    int n = std::clamp(static_cast<int>(std::abs(arc.sweep) / 0.05), 4, 256);
    for (int k = 0; k <= n; ++k) {
      double a = arc.startAngle + arc.sweep * k / n;
      pts.push_back(
          {arc.center.x + arc.radius * std::cos(a), arc.center.y + arc.radius * std::sin(a), 0});
      normals.push_back({-std::cos(a) * side, -std::sin(a) * side, 0});
    }
  }
  size_t n = pts.size();
  for (size_t k = 0; k < n; ++k) {
    double w = (w0 + (w1 - w0) * k / (n - 1)) / 2;
    Vec3 at = toPaper.apply({pts[k].x + normals[k].x * w, pts[k].y + normals[k].y * w, 0});
    if (k == 0)
      path.moveTo(at);
    else
      path.lineTo(at);
  }
  for (size_t k = n; k-- > 0;) {
    double w = (w0 + (w1 - w0) * k / (n - 1)) / 2;
    path.lineTo(toPaper.apply({pts[k].x - normals[k].x * w, pts[k].y - normals[k].y * w, 0}));
  }
  path.close();
}

void appendHatchBoundary(PaperPath& path, const Affine& toPaper, const HatchPath& boundary,
                         double elevation) {
  path.newSubPath();
  if (boundary.isPolyline()) {
    const auto& v = boundary.vertices;
    if (v.empty()) return;
    path.moveTo(toPaper.apply({v[0].x, v[0].y, elevation}));
    for (size_t i = 0; i + 1 < v.size() || (boundary.closed && i < v.size()); ++i) {
      const auto& a = v[i];
      const auto& b = v[(i + 1) % v.size()];
      appendBulgeSegment(path, toPaper, {a.x, a.y, elevation}, {b.x, b.y, elevation}, a.bulge);
    }
    path.close();
    return;
  }
  bool first = true;
  for (const auto& edge : boundary.edges) {
    switch (edge.kind) {
      case HatchEdge::Kind::Line:
        if (first)
          path.moveTo(toPaper.apply(edge.start));
        else
          path.lineTo(toPaper.apply(edge.start));
        path.lineTo(toPaper.apply(edge.end));
        break;
      case HatchEdge::Kind::Arc:
      case HatchEdge::Kind::Ellipse:
        appendHatchArc(path, toPaper, edge);
        break;
      case HatchEdge::Kind::Spline:
        for (size_t i = 0; i < edge.controlPoints.size(); ++i) {
          Vec3 p = toPaper.apply(edge.controlPoints[i]);
          if (first && i == 0)
            path.moveTo(p);
          else
            path.lineTo(p);
        }
        break;
    }
    first = false;
  }
  path.close();
}

std::vector<Vec3> splinePolyline(const Spline& s) {
  std::vector<Vec3> pts;
  int p = s.degree, n = static_cast<int>(s.controlPoints.size());
  if (p >= 1 && n > p && static_cast<int>(s.knots.size()) == n + p + 1) {
    double u0 = s.knots[p], u1 = s.knots[n];
    int steps = std::clamp(n * 12, 16, 2000);
    for (int i = 0; i <= steps && u1 > u0; ++i)
      pts.push_back(splinePoint(s, u0 + (u1 - u0) * i / steps));
  }
  if (pts.empty()) pts = s.fitPoints.empty() ? s.controlPoints : s.fitPoints;
  return pts;
}

}  // namespace vel::host
