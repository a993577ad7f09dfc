// Plane geometry for bounding boxes: an axis-aligned box, a 2D affine map (z is only scaled and
// shifted, as block references on a flat drawing need), and the exact box of an elliptical arc
// under such a map, which covers arcs, circles, ellipses and polyline bulges in rotated and
// unevenly scaled block references alike.
#pragma once

#include <cmath>
#include <numbers>

#include "host/drawing/drawing.h"

namespace vel::host {

struct Box3 {
  Vec3 min{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Vec3 max{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

  bool valid() const { return min.x <= max.x; }
  void add(const Vec3& p);
  void merge(const Box3& b);
  bool contains(const Box3& b) const;    // b entirely inside (edges included), in x and y
  bool intersects(const Box3& b) const;  // touching counts, in x and y
};

// x' = a x + c y + e, y' = b x + d y + f, z' = zs z + zt.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  double zs = 1, zt = 0;

  static Affine translate(const Vec3& t);
  static Affine rotate(double radians);
  static Affine scale(double sx, double sy, double sz = 1);
  Affine then(const Affine& next) const;  // this first, next after
  Vec3 apply(const Vec3& p) const;
  Vec3 applyVector(const Vec3& v) const;  // without translation
};

inline double degToRad(double deg) {
  return deg * std::numbers::pi / 180.0;
}

// The circular arc of a polyline segment from p to q with a bulge, the tangent of a quarter of
// the sweep (positive counter-clockwise). Bounds and plots both take their arcs from here, so a
// plotted arc stays inside the box the host reports. The bulge must not be 0, nor p equal q.
struct BulgeArc {
  Vec3 center;  // at p's elevation
  double radius = 0;
  double startAngle = 0;  // radians, where p lies
  double sweep = 0;       // radians, signed as the bulge: q lies at startAngle + sweep
};
BulgeArc bulgeArc(const Vec3& p, const Vec3& q, double bulge);

// Collects a box in world coordinates from primitives given in local ones.
class BoxBuilder {
 public:
  explicit BoxBuilder(Affine toWorld = {}) : map_(toWorld) {}
  const Affine& map() const { return map_; }
  void setMap(const Affine& m) { map_ = m; }
  const Box3& box() const { return box_; }

  void point(const Vec3& p) { box_.add(map_.apply(p)); }
  // center + u cos t + v sin t for t from t0 to t1 (t1 > t0; a full turn or more is the whole
  // curve). u and v are local vectors; the map may skew them.
  void ellipticArc(const Vec3& center, const Vec3& u, const Vec3& v, double t0, double t1);
  // A polyline segment from p to q with a bulge (0 straight).
  void bulgeSegment(const Vec3& p, const Vec3& q, double bulge);

 private:
  Affine map_;
  Box3 box_;
};

}  // namespace vel::host
