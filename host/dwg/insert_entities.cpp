// INSERT and MINSERT. Their attributes follow them in DXF (66 1, the ATTRIBs, a SEQEND); the
// DWG names them by handle: first and last up to R2000, the whole list from R2004.
#include <numbers>

#include "host/dwg/kind_decoders.h"

namespace vel::dwg {
namespace {

struct InsertFields {
  Point3 point;
  double sx = 1, sy = 1, sz = 1;
  double rotation = 0;
  Point3 extrusion;
  bool hasAttributes = false;
  std::int32_t ownedCount = 0;
};

// Scales come under a two-bit code. Code 0 gives a raw x, with y and z read as DD defaulting to x.
// Code 1 keeps x at 1, with y and z defaulting to 1. Code 2 gives one raw value for all three, and
// code 3 leaves all at 1. Example: code 2 with 2.5 scales uniformly by 2.5.
InsertFields readInsert(ObjectContext& c) {
  BitReader& d = c.data;
  InsertFields f;
  f.point = d.BD3();
  switch (d.BB()) {
    case 0:
      f.sx = d.RD();
      f.sy = d.DD(f.sx);
      f.sz = d.DD(f.sx);
      break;
    case 1:
      f.sy = d.DD(1.0);
      f.sz = d.DD(1.0);
      break;
    case 2:
      f.sx = f.sy = f.sz = d.RD();
      break;
    default:
      break;
  }
  f.rotation = d.BD();
  f.extrusion = d.BD3();
  f.hasAttributes = d.B();
  if (c.format.r2004() && f.hasAttributes) {
    // From R2004 the attribute count is stored, bounded so each attribute has at least 8 bits left
    // in the handle stream.
    f.ownedCount = d.BL();
    if (f.ownedCount < 0 || static_cast<std::size_t>(f.ownedCount) > c.handles.bitsLeft() / 8)
      throw BitOverrun("more attributes than the object can hold");
  }
  return f;
}

// Reads the handle stream in its order: the block first. With attributes, it then reads first and
// last before R2004 or the whole list from R2004, then the SEQEND; without attributes only the
// block is read.
void readInsertHandles(ObjectContext& c, const InsertFields& f, std::uint64_t* block) {
  DecodedObject& o = c.object;
  *block = c.ref();
  if (!f.hasAttributes) return;
  if (!c.format.r2004()) {
    o.firstEntity = c.ref();
    o.lastEntity = c.ref();
  } else {
    for (std::int32_t i = 0; i < f.ownedCount; ++i) o.owned.push_back(c.ref());
  }
  o.sequenceEnd = c.ref();
}

void writeInsert(DxfGroups& out, std::string_view subclass, const InsertFields& f,
                 std::uint64_t block) {
  out.text(100, subclass);
  if (f.hasAttributes) out.integer(66, 1);
  out.nameOf(2, block);
  out.point(10, f.point);
  if (f.sx != 1) out.real(41, f.sx);
  if (f.sy != 1) out.real(42, f.sy);
  if (f.sz != 1) out.real(43, f.sz);
  if (f.rotation != 0) out.real(50, f.rotation * 180.0 / std::numbers::pi);
}

}  // namespace

void decodeInsert(ObjectContext& c) {
  InsertFields f = readInsert(c);
  std::uint64_t block = 0;
  readInsertHandles(c, f, &block);
  writeInsert(c.out(), "AcDbBlockReference", f, block);
  c.out().extrusion(f.extrusion);
}

void decodeMInsert(ObjectContext& c) {
  InsertFields f = readInsert(c);
  // Counts are read as unsigned 16-bit, so a stored -1 becomes 65535. Each of these groups is left
  // out when it has its default.
  int columns = static_cast<std::uint16_t>(c.data.BS());
  int rows = static_cast<std::uint16_t>(c.data.BS());
  double columnSpacing = c.data.BD();
  double rowSpacing = c.data.BD();
  std::uint64_t block = 0;
  readInsertHandles(c, f, &block);
  DxfGroups& out = c.out();
  writeInsert(out, "AcDbMInsertBlock", f, block);
  if (columns != 1) out.integer(70, columns);
  if (rows != 1) out.integer(71, rows);
  if (columnSpacing != 0) out.real(44, columnSpacing);
  if (rowSpacing != 0) out.real(45, rowSpacing);
  out.extrusion(f.extrusion);
}

}  // namespace vel::dwg
