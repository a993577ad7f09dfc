// SOLID, TRACE and 3DFACE: four corners each. SOLID and TRACE keep 2D corners at one elevation
// in their own plane; 3DFACE keeps 3D corners, each stored as a patch of the one before.
#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {
namespace {

void decodeFourCorners(ObjectContext& c, std::string_view subclass) {
  BitReader& d = c.data;
  double thickness = d.BT();
  double elevation = d.BD();
  Point3 corners[4];
  for (auto& p : corners) {
    Point2 xy = d.RD2();
    p = {xy.x, xy.y, elevation};
  }
  Point3 extrusion = d.BE();
  DxfGroups& out = c.out();
  out.text(100, subclass);
  if (thickness != 0) out.real(39, thickness);
  for (int i = 0; i < 4; ++i) out.point(10 + i, corners[i]);
  out.extrusion(extrusion);
}

}  // namespace

// Both are written with the subclass of the older kind.
void decodeSolid(ObjectContext& c) {
  decodeFourCorners(c, "AcDbTrace");
}
void decodeTrace(ObjectContext& c) {
  decodeFourCorners(c, "AcDbTrace");
}

void decodeFace3d(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 corners[4];
  int invisible = 0;
  if (c.format.version < 1015) {  // R14 and before: plain corners
    for (auto& p : corners) p = d.BD3();
    invisible = d.BS();
  } else {
    bool noFlags = d.B();
    bool flat = d.B();
    corners[0].x = d.RD();
    corners[0].y = d.RD();
    if (!flat) corners[0].z = d.RD();
    for (int i = 1; i < 4; ++i) {
      corners[i].x = d.DD(corners[i - 1].x);
      corners[i].y = d.DD(corners[i - 1].y);
      corners[i].z = d.DD(corners[i - 1].z);
    }
    if (!noFlags) invisible = d.BS();
  }
  DxfGroups& out = c.out();
  out.text(100, "AcDbFace");
  for (int i = 0; i < 4; ++i) out.point(10 + i, corners[i]);
  if (invisible != 0) out.integer(70, invisible);
}

}  // namespace vel::dwg
