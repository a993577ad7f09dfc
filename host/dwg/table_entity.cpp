// ACAD_TABLE: what draws a table is its anonymous *T block, referenced like an INSERT's block.
// The entity starts with the fields of a block reference; up to R2007 the table's direction
// follows right after a flag, from R2010 on it comes after the whole cell content, which the
// model does not read, so it is left out there (the model keeps a table without it).
#include <numbers>

#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {

void decodeTable(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 insert = d.BD3();
  double sx = 1, sy = 1, sz = 1;
  switch (d.BB()) {
    case 0:
      sx = d.RD();
      sy = d.DD(sx);
      sz = d.DD(sx);
      break;
    case 1:
      sy = d.DD(1.0);
      sz = d.DD(1.0);
      break;
    case 2:
      sx = sy = sz = d.RD();
      break;
    default:
      break;
  }
  double rotation = d.BD();
  Point3 extrusion = d.BD3();
  bool hasAttributes = d.B();
  std::size_t owned = 0;
  if (c.format.r2004() && hasAttributes) owned = checkedCount(d.BL(), c.handles, 8);

  std::uint64_t block = c.ref();
  if (hasAttributes) {
    // The attributes of a table are never drawn apart from its block; their handles are passed.
    std::size_t refs = c.format.r2004() ? owned : 2;
    for (std::size_t k = 0; k < refs; ++k) c.ref();
    c.ref();  // the sequence end
  }

  DxfGroups& out = c.out();
  out.text(100, "AcDbBlockReference");
  out.nameOf(2, block);
  out.point(10, insert);
  if (sx != 1) out.real(41, sx);
  if (sy != 1) out.real(42, sy);
  if (sz != 1) out.real(43, sz);
  if (rotation != 0) out.real(50, rotation * 180.0 / std::numbers::pi);
  out.extrusion(extrusion);
  if (c.format.r2010()) return;
  int flags = d.BS();
  Point3 direction = d.BD3();
  out.text(100, "AcDbTable");
  out.integer(90, flags);
  out.point(11, direction);
}

}  // namespace vel::dwg
