/*
 * Implements the box, the 2D affine map and the exact arc box declared in geometry.h. Affine maps
 * compose with then, and BoxBuilder sends every primitive through its map before growing the box,
 * so arcs are boxed in world space from their mapped centre and axis vectors. bulgeSegment turns a
 * polyline bulge into a circular arc through bulgeArc and reuses ellipticArc.
 */
#include "host/drawing/geometry.h"

#include <algorithm>

namespace vel::host {

// An empty box holds +HUGE_VAL as min and -HUGE_VAL as max, so the first point sets both corners.
void Box3::add(const Vec3& p) {
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box3::merge(const Box3& b) {
  // Skipping an empty box keeps its infinite corners out of this one.
  if (!b.valid()) return;
  add(b.min);
  add(b.max);
}

bool Box3::contains(const Box3& b) const {
  // z is ignored, as in intersects.
  return b.min.x >= min.x && b.max.x <= max.x && b.min.y >= min.y && b.max.y <= max.y;
}

bool Box3::intersects(const Box3& b) const {
  return b.min.x <= max.x && b.max.x >= min.x && b.min.y <= max.y && b.max.y >= min.y;
}

Affine Affine::translate(const Vec3& t) {
  Affine m;
  m.e = t.x;
  m.f = t.y;
  m.zt = t.z;
  return m;
}

Affine Affine::rotate(double r) {
  Affine m;
  m.a = std::cos(r);
  m.b = std::sin(r);
  m.c = -m.b;
  m.d = m.a;
  return m;
}

Affine Affine::scale(double sx, double sy, double sz) {
  Affine m;
  m.a = sx;
  m.d = sy;
  m.zs = sz;
  return m;
}

// Built so that r.apply(p) equals n.apply(apply(p)): the linear parts multiply as n times this,
// and this map's translation goes through n's linear part before n's own is added.
Affine Affine::then(const Affine& n) const {
  Affine r;
  r.a = n.a * a + n.c * b;
  r.b = n.b * a + n.d * b;
  r.c = n.a * c + n.c * d;
  r.d = n.b * c + n.d * d;
  r.e = n.a * e + n.c * f + n.e;
  r.f = n.b * e + n.d * f + n.f;
  r.zs = n.zs * zs;
  r.zt = n.zs * zt + n.zt;
  return r;
}

Vec3 Affine::apply(const Vec3& p) const {
  return {a * p.x + c * p.y + e, b * p.x + d * p.y + f, zs * p.z + zt};
}

Vec3 Affine::applyVector(const Vec3& v) const {
  return {a * v.x + c * v.y, b * v.x + d * v.y, zs * v.z};
}

void BoxBuilder::ellipticArc(const Vec3& center, const Vec3& u, const Vec3& v, double t0,
                             double t1) {
  constexpr double kTurn = 2 * std::numbers::pi;
  // Centre and axes are mapped once; z comes from the centre alone, as the arc lies flat.
  Vec3 c = map_.apply(center), wu = map_.applyVector(u), wv = map_.applyVector(v);
  auto at = [&](double t) {
    return Vec3{c.x + wu.x * std::cos(t) + wv.x * std::sin(t),
                c.y + wu.y * std::cos(t) + wv.y * std::sin(t), c.z};
  };
  // A sweep within 1e-12 of a turn counts as whole, so rounding cannot drop an extreme.
  bool full = t1 - t0 >= kTurn - 1e-12;
  box_.add(at(t0));
  box_.add(at(t1));
  // x(t) is extreme where -ux sin t + vx cos t = 0, i.e. t = atan2(vx, ux) (+ pi); y likewise.
  for (double base : {std::atan2(wv.x, wu.x), std::atan2(wv.y, wu.y)}) {
    for (double t : {base, base + std::numbers::pi}) {
      // Wraps each candidate into [t0, t0 + 2π): with t0 3 and t 0.5, t - t0 is -2.5, which wraps
      // to about 3.78, giving k about 6.78.
      double k = t0 + std::fmod(std::fmod(t - t0, kTurn) + kTurn, kTurn);
      if (full || k <= t1) box_.add(at(k));
    }
  }
}

BulgeArc bulgeArc(const Vec3& p, const Vec3& q, double bulge) {
  double dx = q.x - p.x, dy = q.y - p.y;
  // The centre lies left of the chord for a counter-clockwise (positive) bulge.
  double k = (1 - bulge * bulge) / (4 * bulge);
  BulgeArc arc;
  arc.center = {(p.x + q.x) / 2 - dy * k, (p.y + q.y) / 2 + dx * k, p.z};
  arc.radius = std::hypot(p.x - arc.center.x, p.y - arc.center.y);
  arc.startAngle = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
  // Four times the arctangent of the bulge: a bulge of 1 sweeps π.
  arc.sweep = 4 * std::atan(bulge);
  return arc;
}

void BoxBuilder::bulgeSegment(const Vec3& p, const Vec3& q, double bulge) {
  double chord = std::hypot(q.x - p.x, q.y - p.y);
  // A straight or zero-length segment is boxed by its two ends, which also keeps bulgeArc from
  // dividing by a zero bulge.
  if (std::abs(bulge) < 1e-12 || chord < 1e-12) {
    point(p);
    point(q);
    return;
  }
  BulgeArc arc = bulgeArc(p, q, bulge);
  // ellipticArc needs t1 above t0, so a clockwise arc is walked from its end angle up to its
  // start.
  double t0 = arc.sweep > 0 ? arc.startAngle : arc.startAngle + arc.sweep;
  ellipticArc(arc.center, {arc.radius, 0, 0}, {0, arc.radius, 0}, t0, t0 + std::abs(arc.sweep));
}

}  // namespace vel::host
