#include "host/plot/render_constructions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/plot/render_paths.h"

namespace vel::host {
namespace {

// Without a plot window a construction line still needs ends: this far either way, in paper
// millimetres, is past any sheet.
constexpr double kUnclippedReachMm = 1e4;

void strokeSegments(RenderBackend& out, const std::vector<Segment>& segments, const Affine& m) {
  if (segments.empty()) return;
  PaperPath path;
  for (const auto& s : segments) {
    path.moveTo(m.apply(s.a));
    path.lineTo(m.apply(s.b));
  }
  out.strokePath(path);
}

void appendPolyline(PaperPath& path, const std::vector<Vec3>& points, bool closed,
                    const Affine& m) {
  if (points.size() < 2) return;
  path.moveTo(m.apply(points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(m.apply(points[i]));
  if (closed) path.close();
}

// The parameter range [t0, t1] of p + t d inside the box's x and y (Liang-Barsky); false when
// the line misses it.
bool clipToBox(const Vec3& p, const Vec3& d, const Box3& box, double& t0, double& t1) {
  const double start[2] = {p.x, p.y}, step[2] = {d.x, d.y};
  const double lo[2] = {box.min.x, box.min.y}, hi[2] = {box.max.x, box.max.y};
  for (int k = 0; k < 2; ++k) {
    if (step[k] == 0) {
      if (start[k] < lo[k] || start[k] > hi[k]) return false;
      continue;
    }
    double a = (lo[k] - start[k]) / step[k], b = (hi[k] - start[k]) / step[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 <= t1;
}

}  // namespace

void paintWipeout(RenderBackend& out, const Drawing& d, const Wipeout& w, const Affine& toPaper,
                  const PaperPen& framePen) {
  std::vector<Vec3> outline = wipeoutOutline(w);
  if (outline.size() < 3) return;
  PaperPath path;
  appendPolyline(path, outline, true, toPaper);
  out.setPen({kPaperRgb, 0, {}});
  out.fillPath(path, {FillRule::NonZero, Fill::Style::Solid});
  if (!wipeoutFramesPlot(d)) return;
  out.setPen(framePen);
  out.strokePath(path);
}

void paintMLine(RenderBackend& out, const Drawing& d, const MLine& m, const Affine& toPaper) {
  MLineShape shape = mlineShape(d, m);
  if (m.vertices.size() < 2) return;
  PaperPath path;
  for (const auto& element : shape.elements) appendPolyline(path, element, shape.closed, toPaper);
  const auto &top = shape.elements[shape.top], &bottom = shape.elements[shape.bottom];
  // Caps join the outermost elements: a line across, or a half circle bulging outwards.
  auto cap = [&](const Vec3& from, const Vec3& to, bool line, bool round) {
    if (!line && !round) return;
    path.moveTo(toPaper.apply(from));
    appendBulgeSegment(path, toPaper, from, to, round ? 1 : 0);
  };
  cap(top.front(), bottom.front(), shape.startLine, shape.startRound);
  cap(bottom.back(), top.back(), shape.endLine, shape.endRound);
  out.strokePath(path);
}

void paintConstructionLine(RenderBackend& out, const ConstructionLine& c, const Affine& toPaper,
                           const Box3& clipOnPaper) {
  Vec3 p = toPaper.apply(c.base), dir = toPaper.applyVector(c.direction);
  double length = std::hypot(dir.x, dir.y);
  if (!(length > 0)) return;
  dir = {dir.x / length, dir.y / length, 0};
  double t0 = c.ray ? 0 : -kUnclippedReachMm, t1 = kUnclippedReachMm;
  if (clipOnPaper.valid()) {
    t0 = c.ray ? 0 : -HUGE_VAL;
    t1 = HUGE_VAL;
    if (!clipToBox(p, dir, clipOnPaper, t0, t1)) return;
  }
  PaperPath path;
  path.moveTo({p.x + t0 * dir.x, p.y + t0 * dir.y, 0});
  path.lineTo({p.x + t1 * dir.x, p.y + t1 * dir.y, 0});
  out.strokePath(path);
}

void paintFace(RenderBackend& out, const Face3d& f, const Affine& toPaper) {
  strokeSegments(out, faceEdges(f), toPaper);
}

void paintMesh(RenderBackend& out, const Polyline& mesh, const Affine& toPaper) {
  if (mesh.polyfaceMesh()) return strokeSegments(out, polyfaceEdges(mesh), toPaper);
  PaperPath path;
  for (const auto& line : polygonMeshLines(mesh))
    appendPolyline(path, line.points, line.closed, toPaper);
  if (!path.empty()) out.strokePath(path);
}

}  // namespace vel::host
