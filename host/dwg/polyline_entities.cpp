// LWPOLYLINE, and the old POLYLINE with its VERTEX followers (2D and 3D). An LWPOLYLINE packs its
// vertices as patches of the previous one; a POLYLINE names its vertices like an INSERT names its
// attributes (first and last up to R2000, the list from R2004).
#include <numbers>

#include "host/dwg/kind_decoders.h"

namespace vel::dwg {
namespace {

// Reads a BL item count and throws unless every item could still fit: minBitsEach is the fewest
// bits one item may take, so with 1000 bits left and minBitsEach 2, any count above 500 or below
// zero throws before anything is sized by it.
std::int32_t count(ObjectContext& c, std::size_t minBitsEach) {
  std::int32_t n = c.data.BL();
  if (n < 0 || static_cast<std::size_t>(n) > c.data.bitsLeft() / minBitsEach)
    throw BitOverrun("more items than the object can hold");
  return n;
}

// Reads the handles of a POLYLINE's VERTEX objects and its SEQEND. From R2004 the count comes from
// the data stream but is bounded by the handle stream at 8 bits per handle. Earlier files give
// only the first and last vertex. The reads follow the handle stream's order.
void readFollowers(ObjectContext& c) {
  DecodedObject& o = c.object;
  if (c.format.r2004()) {
    std::int32_t n = c.data.BL();
    if (n < 0 || static_cast<std::size_t>(n) > c.handles.bitsLeft() / 8)
      throw BitOverrun("more vertices than the object can hold");
    for (std::int32_t i = 0; i < n; ++i) o.owned.push_back(c.ref());
  } else {
    o.firstEntity = c.ref();
    o.lastEntity = c.ref();
  }
  o.sequenceEnd = c.ref();
}

}  // namespace

void decodeLwPolyline(ObjectContext& c) {
  BitReader& d = c.data;
  int flags = d.BS();
  double constantWidth = (flags & 4) ? d.BD() : 0.0;
  double elevation = (flags & 8) ? d.BD() : 0.0;
  double thickness = (flags & 2) ? d.BD() : 0.0;
  Point3 extrusion = (flags & 1) ? d.BD3() : Point3{0, 0, 1};
  std::int32_t vertices = count(c, 2);
  std::int32_t bulges = (flags & 0x10) ? count(c, 2) : 0;
  std::int32_t ids = (flags & 0x400) ? count(c, 2) : 0;
  // Widths take two values each, hence the 4-bit minimum; bulge, id and width counts may each be
  // anything from zero up to the vertex count.
  std::int32_t widths = (flags & 0x20) ? count(c, 4) : 0;
  if (bulges > vertices || ids > vertices || widths > vertices)
    throw BitOverrun("more vertex values than vertices");
  struct Vertex {
    Point2 p;
    double bulge = 0, start = 0, end = 0;
  };
  std::vector<Vertex> v(static_cast<std::size_t>(vertices));
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i == 0) {
      v[i].p = d.RD2();
    } else {
      v[i].p.x = d.DD(v[i - 1].p.x);
      v[i].p.y = d.DD(v[i - 1].p.y);
    }
  }
  for (std::int32_t i = 0; i < bulges; ++i) v[static_cast<std::size_t>(i)].bulge = d.BD();
  // Vertex ids are read only to keep the stream aligned; nothing keeps them.
  for (std::int32_t i = 0; i < ids; ++i) d.BL();
  for (std::int32_t i = 0; i < widths; ++i) {
    v[static_cast<std::size_t>(i)].start = d.BD();
    v[static_cast<std::size_t>(i)].end = d.BD();
  }

  DxfGroups& out = c.out();
  out.text(100, "AcDbPolyline");
  out.integer(90, vertices);
  // Only two LWPOLYLINE bits reach DXF 70: 0x200 becomes 1 and 0x100 becomes 128, so flags 0x301
  // give 129.
  int dxfFlags = ((flags & 0x200) ? 1 : 0) | ((flags & 0x100) ? 128 : 0);
  out.integer(70, dxfFlags);
  if (flags & 4) out.real(43, constantWidth);
  if (elevation != 0) out.real(38, elevation);
  if (thickness != 0) out.real(39, thickness);
  for (const Vertex& x : v) {
    out.point(10, x.p);
    // Groups 40/41 and 42 go out for every vertex once any width or bulge was stored; vertices
    // beyond the stored counts get 0.
    if (widths) {
      out.real(40, x.start);
      out.real(41, x.end);
    }
    if (bulges) out.real(42, x.bulge);
  }
  out.extrusion(extrusion);
}

void decodePolyline2d(ObjectContext& c) {
  BitReader& d = c.data;
  int flags = d.BS();
  int curve = d.BS();
  double startWidth = d.BD();
  double endWidth = d.BD();
  double thickness = d.BT();
  double elevation = d.BD();
  Point3 extrusion = d.BE();
  readFollowers(c);
  DxfGroups& out = c.out();
  out.text(100, "AcDb2dPolyline");
  // 66 says VERTEX entities follow, and the elevation travels as the z of group 10.
  out.integer(66, 1);
  out.point(10, Point3{0, 0, elevation});
  if (thickness != 0) out.real(39, thickness);
  out.integer(70, flags);
  if (startWidth != 0) out.real(40, startWidth);
  if (endWidth != 0) out.real(41, endWidth);
  if (curve != 0) out.integer(75, curve);
  out.extrusion(extrusion);
}

void decodePolyline3d(ObjectContext& c) {
  BitReader& d = c.data;
  int splineFlags = d.RC();
  int closedFlags = d.RC();
  readFollowers(c);
  // 8 marks a 3D polyline in DXF 70; either of the two low spline bits adds 4 and the closed bit
  // adds 1.
  int flags = 8;
  if (splineFlags & 3) flags |= 4;
  if (closedFlags & 1) flags |= 1;
  DxfGroups& out = c.out();
  out.text(100, "AcDb3dPolyline");
  out.integer(66, 1);
  out.point(10, Point3{});
  out.integer(70, flags);
}

void decodeVertex2d(ObjectContext& c) {
  BitReader& d = c.data;
  int flags = d.RC();
  Point3 p = d.BD3();
  double start = d.BD();
  // A negative start width stands for equal widths with no end width stored: start -0.5 gives
  // start and end 0.5.
  double end = start < 0 ? -start : d.BD();
  if (start < 0) start = -start;
  double bulge = d.BD();
  if (c.format.r2010()) d.BL();
  double tangent = d.BD();
  DxfGroups& out = c.out();
  out.text(100, "AcDbVertex");
  out.text(100, "AcDb2dVertex");
  out.point(10, p);
  if (start != 0) out.real(40, start);
  if (end != 0) out.real(41, end);
  if (bulge != 0) out.real(42, bulge);
  out.integer(70, flags);
  // The tangent is stored in radians and written in degrees, only when flag 2 says it is defined.
  if (flags & 2) out.real(50, tangent * 180.0 / std::numbers::pi);
}

void decodeVertex3d(ObjectContext& c) {
  int flags = c.data.RC();
  Point3 p = c.data.BD3();
  DxfGroups& out = c.out();
  out.text(100, "AcDbVertex");
  out.text(100, "AcDb3dPolylineVertex");
  out.point(10, p);
  // 32 marks a vertex of a 3D polyline in DXF, whatever the stored flags.
  out.integer(70, flags | 32);
}

}  // namespace vel::dwg
