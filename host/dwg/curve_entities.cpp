// ELLIPSE, SPLINE, RAY and XLINE. Their points are in world coordinates in the file as in DXF,
// so they go out as read; only SPLINE's flags have to be put together from separate bits.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {

void decodeEllipse(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 center = d.BD3();
  Point3 majorAxis = d.BD3();
  Point3 extrusion = d.BD3();
  double ratio = d.BD();
  double start = d.BD();
  double end = d.BD();
  DxfGroups& out = c.out();
  out.text(100, "AcDbEllipse");
  out.point(10, center);
  out.point(11, majorAxis);
  out.point(210, extrusion);  // the CAD program writes it even when it is the default
  out.real(40, ratio);
  out.real(41, start);
  out.real(42, end);
}

namespace {

// Counts the file stores as longs; each item takes at least a couple of bits, so a count larger
// than what is left of the object is damage, refused before anything is reserved.
std::size_t itemCount(BitReader& d, std::size_t minBitsPerItem) {
  std::int32_t n = d.BL();
  if (n < 0 || static_cast<std::size_t>(n) > d.bitsLeft() / minBitsPerItem)
    throw BitOverrun("a count larger than its object");
  return static_cast<std::size_t>(n);
}

Point3 minus(Point3 a, Point3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Point3 a) {
  return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

struct SplineShape {
  int flags = 8 | 16;
  Point3 normal{0, 0, 1};
};

// DXF's planar (8) and linear (16) bits and the plane's normal are not stored: the defining
// points tell whether they lie in one plane or on one line.
SplineShape shapeOf(const std::vector<Point3>& pts) {
  SplineShape shape;
  if (pts.size() < 3) return shape;
  double scale = 0;
  for (const auto& p : pts) scale = std::max({scale, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  double tol = 1e-10 * std::max(scale, 1.0);
  Point3 dir{};
  for (std::size_t i = 1; i < pts.size() && length(dir) <= tol; ++i) dir = minus(pts[i], pts[0]);
  if (length(dir) <= tol) return shape;
  Point3 normal{};
  for (std::size_t i = 1; i < pts.size() && length(normal) <= tol * length(dir); ++i)
    normal = cross(dir, minus(pts[i], pts[0]));
  if (length(normal) <= tol * length(dir)) return shape;
  double n = length(normal);
  for (const auto& p : pts) {
    Point3 v = minus(p, pts[0]);
    if (std::abs((v.x * normal.x + v.y * normal.y + v.z * normal.z) / n) > tol) return {0, {}};
  }
  // Seen from above: a plane's two normals are told apart by the sign of their z.
  double sign =
      (normal.z < 0 || (normal.z == 0 && (normal.y < 0 || (normal.y == 0 && normal.x < 0)))) ? -1.0
                                                                                             : 1.0;
  return {8, {sign * normal.x / n, sign * normal.y / n, sign * normal.z / n}};
}

}  // namespace

void decodeSpline(ObjectContext& c) {
  BitReader& d = c.data;
  std::int32_t scenario = d.BL();
  std::int32_t splineFlags = 0, knotParameter = 15;
  if (c.format.r2013()) {
    splineFlags = d.BL();
    knotParameter = d.BL();
    // From R2013 the scenario is what these two say, whatever was stored before them.
    scenario = (knotParameter == 15 || !(splineFlags & 8)) ? 1 : 2;
  }
  if (scenario != 1 && scenario != 2) throw BitOverrun("a spline of unknown form");
  std::int32_t degree = d.BL();
  int flags = 0;
  double knotTolerance = 0, controlTolerance = 0, fitTolerance = 0;
  Point3 startTangent, endTangent;
  std::size_t knotCount = 0, controlCount = 0, fitCount = 0;
  bool weighted = false;
  if (scenario == 1) {
    if (d.B()) flags |= 4;
    if (d.B()) flags |= 1;
    if (d.B()) flags |= 2;
    knotTolerance = d.BD();
    controlTolerance = d.BD();
    knotCount = itemCount(d, 2);
    controlCount = itemCount(d, 6);
    weighted = d.B();
  } else {
    fitTolerance = d.BD();
    startTangent = d.BD3();
    endTangent = d.BD3();
    fitCount = itemCount(d, 6);
  }
  std::vector<double> knots(knotCount);
  for (auto& k : knots) k = d.BD();
  std::vector<Point3> controls(controlCount);
  std::vector<double> weights;
  for (auto& p : controls) {
    p = d.BD3();
    if (weighted) weights.push_back(d.BD());
  }
  std::vector<Point3> fits(fitCount);
  for (auto& p : fits) p = d.BD3();
  if (c.format.r2013()) {
    if (splineFlags & 4) flags |= 1;
    // How the spline was made (by fit points, with its knot parameter ...) sits above the
    // shape bits in DXF.
    flags |= (splineFlags & 0xF) << 7;
  }
  SplineShape shape = shapeOf(controls.empty() ? fits : controls);
  flags |= shape.flags;

  DxfGroups& out = c.out();
  out.text(100, "AcDbSpline");
  if (flags & 8) out.point(210, shape.normal);
  out.integer(70, flags);
  out.integer(71, degree);
  out.integer(72, static_cast<std::int64_t>(knots.size()));
  out.integer(73, static_cast<std::int64_t>(controls.size()));
  out.integer(74, static_cast<std::int64_t>(fits.size()));
  if (scenario == 1) {
    out.real(42, knotTolerance);
    out.real(43, controlTolerance);
  } else {
    out.real(44, fitTolerance);
    if (length(startTangent) != 0) out.point(12, startTangent);
    if (length(endTangent) != 0) out.point(13, endTangent);
  }
  for (double k : knots) out.real(40, k);
  for (double w : weights) out.real(41, w);
  for (const auto& p : controls) out.point(10, p);
  for (const auto& p : fits) out.point(11, p);
}

namespace {
void decodeConstructionLine(ObjectContext& c, std::string_view subclass) {
  Point3 base = c.data.BD3();
  Point3 direction = c.data.BD3();
  c.out().text(100, subclass);
  c.out().point(10, base);
  c.out().point(11, direction);
}
}  // namespace

void decodeRay(ObjectContext& c) {
  decodeConstructionLine(c, "AcDbRay");
}
void decodeXLine(ObjectContext& c) {
  decodeConstructionLine(c, "AcDbXline");
}

}  // namespace vel::dwg
