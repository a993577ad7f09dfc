#include "host/plot/hatch_pattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vel::host {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kBoundaryFlagExternal = 1;
constexpr int kBoundaryFlagOutermost = 16;
// ANSI31, the pattern most drawings use and the one writers mean when they leave the lines out.
constexpr double kAnsi31Angle = 45;
constexpr double kAnsi31Spacing = 3.175;

// Steps that keep a chord of an arc of `radius` within `tolerance` of it, for `sweep` radians.
int arcSteps(double radius, double sweep, double tolerance) {
  double step = radius > tolerance ? 2 * std::acos(1 - tolerance / radius) : std::numbers::pi / 2;
  if (!(step > 0)) step = std::numbers::pi / 2;
  return std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 1, 4096);
}

// centre + major (cos t, ratio sin t) turned by `angle`, t from t0 by `sweep`, the start left out
// (it is the previous edge's end or added by the caller).
void appendEllipse(HatchRing& ring, const Vec3& center, double major, double ratio, double angle,
                   double t0, double sweep, double z, double tolerance) {
  int n = arcSteps(major, sweep, tolerance);
  double ca = std::cos(angle), sa = std::sin(angle);
  for (int k = 1; k <= n; ++k) {
    double t = t0 + sweep * k / n;
    double x = major * std::cos(t), y = major * ratio * std::sin(t);
    ring.push_back({center.x + x * ca - y * sa, center.y + x * sa + y * ca, z});
  }
}

void appendEdge(HatchRing& ring, const HatchEdge& e, double z, double tolerance) {
  switch (e.kind) {
    case HatchEdge::Kind::Line:
      ring.push_back({e.start.x, e.start.y, z});
      ring.push_back({e.end.x, e.end.y, z});
      return;
    case HatchEdge::Kind::Arc:
    case HatchEdge::Kind::Ellipse: {
      bool circular = e.kind == HatchEdge::Kind::Arc;
      double major = circular ? e.radius : std::hypot(e.majorAxis.x, e.majorAxis.y);
      if (major <= 0) return;
      double ratio = circular ? 1 : e.ratio;
      double angle = circular ? 0 : std::atan2(e.majorAxis.y, e.majorAxis.x);
      double s = degToRad(e.startAngle), t = degToRad(e.endAngle);
      double t0, sweep;
      if (e.counterClockwise) {
        while (t <= s) t += kTwoPi;
        t0 = s, sweep = t - s;
      } else {
        // Clockwise edges store their angles mirrored, as the outline on paper reads them.
        double a0 = -s, a1 = -t;
        while (a1 >= a0) a1 -= kTwoPi;
        t0 = a0, sweep = a1 - a0;
      }
      double x = major * std::cos(t0), y = major * ratio * std::sin(t0);
      ring.push_back({e.center.x + x * std::cos(angle) - y * std::sin(angle),
                      e.center.y + x * std::sin(angle) + y * std::cos(angle), z});
      appendEllipse(ring, e.center, major, ratio, angle, t0, sweep, z, tolerance);
      return;
    }
    case HatchEdge::Kind::Spline:
      for (const Vec3& p : e.controlPoints) ring.push_back({p.x, p.y, z});
      return;
  }
}

// Where the lines of one family cross the rings, and how they are laid out.
struct Family {
  Vec3 base, along, across;  // unit vectors: along the lines, and towards the next line
  double spacing = 0;        // between lines, along `across`; 0: a single line
  double shift = 0;          // how far each next line's origin lies along `along`
  long first = 0, last = -1;
  bool tooFine = false;
};

double dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y;
}

Family layOut(const HatchPatternLine& l, const std::vector<HatchRing>& rings) {
  Family f;
  double a = degToRad(l.angle);
  f.base = l.base;
  f.along = {std::cos(a), std::sin(a), 0};
  f.across = {-f.along.y, f.along.x, 0};
  Vec3 offset = l.offset;
  if (dot(offset, f.across) < 0) offset = {-offset.x, -offset.y, 0};
  f.spacing = dot(offset, f.across);
  f.shift = dot(offset, f.along);
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const auto& ring : rings)
    for (const Vec3& p : ring) {
      double t = dot({p.x - f.base.x, p.y - f.base.y, 0}, f.across);
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
  if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi)) return f;
  // An offset along the line itself lays every line onto the first.
  if (!(f.spacing > 1e-9 * std::max({1.0, std::abs(lo), std::abs(hi)}))) {
    f.spacing = 0;
    f.shift = 0;
    if (lo <= 0 && hi >= 0) f.first = f.last = 0;
    return f;
  }
  // Line numbers beyond what a long counts belong to a pattern far too fine for its boundary.
  if (std::max(std::abs(lo), std::abs(hi)) / f.spacing > 1e15) {
    f.tooFine = true;
    return f;
  }
  f.first = static_cast<long>(std::ceil(lo / f.spacing));
  f.last = static_cast<long>(std::floor(hi / f.spacing));
  return f;
}

// The spacing of the family's lines on paper, whose map may turn, scale and shear them.
double paperSpacing(const Family& f, const Affine& m) {
  Vec3 along = m.applyVector(f.along);
  double length = std::hypot(along.x, along.y);
  return length > 0 ? f.spacing * std::abs(m.a * m.d - m.b * m.c) / length : 0;
}

// The dashes of a line over [u0, u1] of its length, the pattern starting at 0.
bool appendDashes(std::vector<HatchSegment>& out, const Family& f, long k, double u0, double u1,
                  const std::vector<double>& dashes, std::size_t maxSegments) {
  Vec3 origin{f.base.x + k * (f.spacing * f.across.x + f.shift * f.along.x),
              f.base.y + k * (f.spacing * f.across.y + f.shift * f.along.y), f.base.z};
  auto at = [&](double u) {
    return Vec3{origin.x + u * f.along.x, origin.y + u * f.along.y, origin.z};
  };
  auto emit = [&](double a, double b) {
    if (out.size() >= maxSegments) return false;
    out.push_back({at(a), at(b)});
    return true;
  };
  double period = 0;
  bool inked = false;
  for (double d : dashes) {
    period += std::abs(d);
    inked |= d >= 0;
  }
  if (dashes.empty() || !(period > 0)) return emit(u0, u1);
  if (!inked) return true;
  // Every period inside the stretch puts down a piece at least: more periods than pieces left
  // cannot be drawn (and positions are taken from the period's index, never summed up, so that a
  // tiny pattern far from its origin still moves on).
  double firstPeriod = std::floor(u0 / period), lastPeriod = std::floor(u1 / period);
  if (lastPeriod - firstPeriod > static_cast<double>(maxSegments - out.size()) ||
      std::abs(firstPeriod) > 1e15)
    return false;
  for (double m = firstPeriod; m <= lastPeriod; ++m) {
    double pos = m * period;
    for (double d : dashes) {
      if (d > 0) {
        double a = std::max(pos, u0), b = std::min(pos + d, u1);
        if (a < b && !emit(a, b)) return false;
      } else if (d == 0 && pos >= u0 && pos <= u1 && !emit(pos, pos)) {
        return false;
      }
      pos += std::abs(d);
    }
  }
  return true;
}

}  // namespace

std::vector<const HatchPath*> hatchPathsToFill(const Hatch& h) {
  int wanted = h.style == 1   ? kBoundaryFlagExternal | kBoundaryFlagOutermost
               : h.style == 2 ? kBoundaryFlagExternal
                              : 0;
  std::vector<const HatchPath*> out;
  for (const auto& p : h.paths)
    if (!wanted || (p.flags & wanted)) out.push_back(&p);
  if (out.empty())
    for (const auto& p : h.paths) out.push_back(&p);
  return out;
}

HatchRing flattenHatchPath(const HatchPath& path, double elevation, double tolerance) {
  HatchRing ring;
  if (path.isPolyline()) {
    const auto& v = path.vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
      Vec3 p{v[i].x, v[i].y, elevation};
      ring.push_back(p);
      // The closing segment counts even for paths not flagged closed: a hatch area is closed.
      const LwVertex& next = v[(i + 1) % v.size()];
      Vec3 q{next.x, next.y, elevation};
      if (std::abs(v[i].bulge) < 1e-12 || (p.x == q.x && p.y == q.y)) continue;
      if (i + 1 == v.size() && !path.closed) continue;
      BulgeArc a = bulgeArc(p, q, v[i].bulge);
      int n = arcSteps(a.radius, a.sweep, tolerance);
      for (int k = 1; k < n; ++k) {
        double t = a.startAngle + a.sweep * k / n;
        ring.push_back(
            {a.center.x + a.radius * std::cos(t), a.center.y + a.radius * std::sin(t), elevation});
      }
    }
    return ring;
  }
  for (const auto& e : path.edges) appendEdge(ring, e, elevation, tolerance);
  return ring;
}

std::vector<HatchPatternLine> patternLinesOf(const Hatch& h) {
  if (!h.patternLines.empty()) return h.patternLines;
  double scale = h.patternScale > 0 ? h.patternScale : 1;
  double a = degToRad(kAnsi31Angle + h.patternAngle);
  HatchPatternLine l;
  l.angle = kAnsi31Angle + h.patternAngle;
  l.offset = {-std::sin(a) * kAnsi31Spacing * scale, std::cos(a) * kAnsi31Spacing * scale, 0};
  return {l};
}

std::optional<std::vector<HatchSegment>> hatchPatternSegments(
    const std::vector<HatchPatternLine>& lines, const std::vector<HatchRing>& rings,
    const HatchPatternLimits& limits) {
  std::vector<Family> families;
  std::size_t lineCount = 0;
  for (const auto& l : lines) {
    Family f = layOut(l, rings);
    if (f.tooFine || (f.spacing > 0 && paperSpacing(f, limits.toPaper) < limits.minSpacingMm))
      return std::nullopt;
    lineCount += static_cast<std::size_t>(std::max(0L, f.last - f.first + 1));
    if (lineCount > limits.maxSegments) return std::nullopt;
    families.push_back(f);
  }
  std::vector<HatchSegment> out;
  for (std::size_t fi = 0; fi < families.size(); ++fi) {
    const Family& f = families[fi];
    if (f.last < f.first) continue;
    // Each edge crossing as (line, position along it); a line whose distance from the base is
    // in [lo, hi) of the edge's ends crosses it, so a vertex on a line counts once.
    std::vector<std::vector<double>> crossings(f.last - f.first + 1);
    for (const auto& ring : rings) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec3& p = ring[i];
        const Vec3& q = ring[(i + 1) % ring.size()];
        Vec3 dp{p.x - f.base.x, p.y - f.base.y, 0}, dq{q.x - f.base.x, q.y - f.base.y, 0};
        double tp = dot(dp, f.across), tq = dot(dq, f.across);
        if (tp == tq || !std::isfinite(tp) || !std::isfinite(tq)) continue;
        double lo = std::min(tp, tq), hi = std::max(tp, tq);
        long k0 = f.spacing > 0 ? static_cast<long>(std::ceil(lo / f.spacing)) : 0;
        long k1 = f.spacing > 0 ? static_cast<long>(std::ceil(hi / f.spacing)) - 1 : 0;
        if (f.spacing == 0 && !(lo <= 0 && 0 < hi)) continue;
        double up = dot(dp, f.along), uq = dot(dq, f.along);
        for (long k = std::max(k0, f.first); k <= std::min(k1, f.last); ++k) {
          double t = (k * f.spacing - tp) / (tq - tp);
          crossings[k - f.first].push_back(up + t * (uq - up) - k * f.shift);
        }
      }
    }
    const std::vector<double>& dashes = lines[fi].dashes;
    for (long k = f.first; k <= f.last; ++k) {
      auto& us = crossings[k - f.first];
      std::sort(us.begin(), us.end());
      for (std::size_t j = 0; j + 1 < us.size(); j += 2)
        if (!appendDashes(out, f, k, us[j], us[j + 1], dashes, limits.maxSegments))
          return std::nullopt;
    }
  }
  return out;
}

}  // namespace vel::host
