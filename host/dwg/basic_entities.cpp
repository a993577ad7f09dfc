// LINE, CIRCLE, ARC and POINT: the model the other entity decoders follow. Fields are read in
// the file's order and written in the order the CAD program writes them to DXF; angles are
// radians in the file and degrees in DXF.
#include <numbers>

#include "host/dwg/kind_decoders.h"

namespace vel::dwg {
namespace {

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

void thickness(DxfGroups& out, double t) {
  if (t != 0) out.real(39, t);
}

}  // namespace

void decodeLine(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 start, end;
  // From R2000 the end point is stored as patches of the start point, and the Zs may be left out.
  bool flat = d.B();
  start.x = d.RD();
  end.x = d.DD(start.x);
  start.y = d.RD();
  end.y = d.DD(start.y);
  if (!flat) {
    start.z = d.RD();
    end.z = d.DD(start.z);
  }
  double t = d.BT();
  Point3 extrusion = d.BE();
  DxfGroups& out = c.out();
  out.text(100, "AcDbLine");
  thickness(out, t);
  out.point(10, start);
  out.point(11, end);
  out.extrusion(extrusion);
}

namespace {
struct CircleFields {
  Point3 center;
  double radius;
  double thickness;
  Point3 extrusion;
};

CircleFields readCircle(BitReader& d) {
  CircleFields f;
  f.center = d.BD3();
  f.radius = d.BD();
  f.thickness = d.BT();
  f.extrusion = d.BE();
  return f;
}

void writeCircle(DxfGroups& out, const CircleFields& f) {
  out.text(100, "AcDbCircle");
  thickness(out, f.thickness);
  out.point(10, f.center);
  out.real(40, f.radius);
  out.extrusion(f.extrusion);
}
}  // namespace

void decodeCircle(ObjectContext& c) {
  writeCircle(c.out(), readCircle(c.data));
}

void decodeArc(ObjectContext& c) {
  CircleFields f = readCircle(c.data);
  double start = c.data.BD();
  double end = c.data.BD();
  writeCircle(c.out(), f);
  c.out().text(100, "AcDbArc");
  c.out().real(50, degrees(start));
  c.out().real(51, degrees(end));
}

void decodePoint(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 p;
  p.x = d.BD();
  p.y = d.BD();
  p.z = d.BD();
  double t = d.BT();
  Point3 extrusion = d.BE();
  double xAxisAngle = d.BD();
  DxfGroups& out = c.out();
  out.text(100, "AcDbPoint");
  out.point(10, p);
  thickness(out, t);
  out.extrusion(extrusion);
  if (xAxisAngle != 0) out.real(50, degrees(xAxisAngle));
}

}  // namespace vel::dwg

namespace vel::dwg {

// BLOCK shows its record's fields in DXF; the assembly adds them from the record.
void decodeBlock(ObjectContext& c) {
  c.text();
}
void decodeEndBlock(ObjectContext& c) {
  c.out().text(100, "AcDbBlockEnd");
}
void decodeSequenceEnd(ObjectContext&) {}

}  // namespace vel::dwg
