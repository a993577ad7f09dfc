// LEADER and TOLERANCE: annotations drawn from their own points and their dimension style.
#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {
namespace {

bool isZero(Point3 p) {
  return p.x == 0 && p.y == 0 && p.z == 0;
}

}  // namespace

void decodeLeader(ObjectContext& c) {
  BitReader& d = c.data;
  bool r14 = c.format.version < 1015;
  d.B();
  int annotationType = d.BS();
  int pathType = d.BS();
  std::int32_t count = d.BL();
  // A vertex takes at least six bits (three doubles of two bits each).
  if (count < 0 || static_cast<std::size_t>(count) > d.bitsLeft() / 6)
    throw BitOverrun("a leader with more vertices than its object holds");
  std::vector<Point3> vertices(static_cast<std::size_t>(count));
  for (auto& v : vertices) v = d.BD3();
  d.BD3();  // the plane's origin: the first vertex in practice
  Point3 extrusion = d.BD3();
  Point3 xDirection = d.BD3();
  Point3 blockOffset = d.BD3();
  Point3 annotationOffset = d.BD3();
  if (r14) d.BD();  // dimension gap at creation
  // The text box's size is stored up to R2007; later files leave it to be measured from the
  // annotation, so DXF shows it only when the file had it.
  bool hasBox = !c.format.r2010();
  double boxHeight = hasBox ? d.BD() : 0.0;
  double boxWidth = hasBox ? d.BD() : 0.0;
  bool hookOnXDirection = d.B();
  bool arrowhead = d.B();
  if (r14) {
    d.BS();
    d.BD();
    d.B();
    d.B();
    d.BS();
    d.BS();
    d.B();
    d.B();
  } else {
    d.BS();
    d.B();
    d.B();
  }
  std::uint64_t annotation = c.ref();
  std::uint64_t dimstyle = c.ref();

  DxfGroups& out = c.out();
  out.text(100, "AcDbLeader");
  out.nameOf(3, dimstyle);
  out.integer(71, arrowhead ? 1 : 0);
  out.integer(72, pathType);
  out.integer(73, annotationType);
  out.integer(74, hookOnXDirection ? 1 : 0);
  if (hasBox) {
    out.real(40, boxHeight);
    out.real(41, boxWidth);
  }
  out.integer(76, static_cast<std::int64_t>(vertices.size()));
  for (const auto& v : vertices) out.point(10, v);
  if (annotation != 0) out.handle(340, annotation);
  out.extrusion(extrusion);
  if (!(xDirection.x == 1 && xDirection.y == 0 && xDirection.z == 0)) out.point(211, xDirection);
  if (!isZero(blockOffset)) out.point(212, blockOffset);
  if (!isZero(annotationOffset)) out.point(213, annotationOffset);
}

void decodeTolerance(ObjectContext& c) {
  BitReader& d = c.data;
  if (c.format.version < 1015) {
    d.BS();
    d.BD();
    d.BD();
  }
  Point3 insert = d.BD3();
  Point3 direction = d.BD3();
  Point3 extrusion = d.BD3();
  std::string text = c.text();
  std::uint64_t dimstyle = c.ref();
  DxfGroups& out = c.out();
  out.text(100, "AcDbFcf");
  out.nameOf(3, dimstyle);
  out.point(10, insert);
  out.text(1, text);
  out.extrusion(extrusion);
  if (!(direction.x == 1 && direction.y == 0 && direction.z == 0)) out.point(11, direction);
}

}  // namespace vel::dwg
