// The symbol tables: their control objects (which become the DXF TABLE heads) and the entries
// the model uses. Entries the model only lists by name (VPORT, VIEW, UCS, DIMSTYLE) stop after
// their flags: the rest of their fields live in parts of the data nothing here reads.
#include <cstdlib>
#include <numbers>

#include "host/dwg/kind_decoders.h"
#include "host/dwg/nearest_aci.h"

namespace vel::dwg {
namespace {

// The name and xref-dependent flag every symbol table entry starts with.
struct EntryHead {
  std::string name;
  int flags = 0;  // DXF 70: 16 xref dependent
};

// Reads the entry name and the xref-dependent bit. R2007 and later keep that bit as 0x100 of one
// short; earlier versions store it as a separate bit after the referenced flag and xref index. The
// name is also stored on the decoded object.
EntryHead readEntryHead(ObjectContext& c) {
  EntryHead h;
  h.name = c.text();
  if (c.format.r2007()) {
    if (c.data.BS() & 0x100) h.flags |= 16;
  } else {
    c.data.B();   // referenced: the CAD program leaves it out of DXF
    c.data.BS();  // xref index + 1
    if (c.data.B()) h.flags |= 16;
  }
  c.object.name = h.name;
  return h;
}

// Writes the groups every entry shares; flags is passed apart from the head because layers and
// styles add their own bits to it.
void writeEntryHead(ObjectContext& c, std::string_view subclass, const EntryHead& h, int flags) {
  DxfGroups& out = c.out();
  out.text(100, "AcDbSymbolTableRecord");
  out.text(100, subclass);
  out.text(2, h.name);
  out.integer(70, flags);
}

// Marks the object as a DXF TABLE of the given name and collects its entry handles; the count is
// bounded by the handle stream at 8 bits per handle, so a negative or oversized count throws.
void readTableControl(ObjectContext& c, std::string_view table) {
  c.object.kind = "TABLE";
  c.object.name = std::string(table);
  std::int32_t count = c.data.BL();
  if (count < 0 || static_cast<std::size_t>(count) > c.handles.bitsLeft() / 8)
    throw BitOverrun("more table entries than the object can hold");
  for (std::int32_t i = 0; i < count; ++i) c.object.owned.push_back(c.ref());
}

// Maps the 5-bit lineweight index to DXF 370: indices 0 to 23 give hundredths of a millimetre from
// the table (index 7 gives 25), 29 gives -1 (BYLAYER), 30 gives -2 (BYBLOCK) and anything else -3
// (default).
int lineweightFromIndex(unsigned index) {
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < std::size(kWeights)) return kWeights[index];
  if (index == 29) return -1;
  if (index == 30) return -2;
  return -3;
}

}  // namespace

void decodeBlockControl(ObjectContext& c) {
  readTableControl(c, "BLOCK_RECORD");
  // *Model_Space and *Paper_Space are not counted but listed after the others; DXF lists them
  // first.
  std::uint64_t model = c.ref();
  std::uint64_t paper = c.ref();
  auto& owned = c.object.owned;
  // Model and paper space go first in that order, ahead of the counted entries.
  owned.insert(owned.begin(), {model, paper});
}
void decodeLayerControl(ObjectContext& c) {
  readTableControl(c, "LAYER");
}
void decodeStyleControl(ObjectContext& c) {
  readTableControl(c, "STYLE");
}
void decodeLtypeControl(ObjectContext& c) {
  readTableControl(c, "LTYPE");
  std::uint64_t byLayer = c.ref();
  std::uint64_t byBlock = c.ref();
  auto& owned = c.object.owned;
  // The two handles are read BYLAYER first but listed BYBLOCK first.
  owned.insert(owned.begin(), {byBlock, byLayer});
}
void decodeViewControl(ObjectContext& c) {
  readTableControl(c, "VIEW");
}
void decodeUcsControl(ObjectContext& c) {
  readTableControl(c, "UCS");
}
void decodeVportControl(ObjectContext& c) {
  readTableControl(c, "VPORT");
}
void decodeAppidControl(ObjectContext& c) {
  readTableControl(c, "APPID");
}
void decodeDimstyleControl(ObjectContext& c) {
  readTableControl(c, "DIMSTYLE");
}

void decodeLayer(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  std::int16_t bits = c.data.BS();
  CmColor color = c.color();
  int flags = h.flags;
  // Layer bits 1, 4 and 8 become DXF 70 bits 1, 2 and 4; bit 2 (off) and bit 16 (plot) go to other
  // groups, and bits 0x3E0 hold the lineweight index, so 0x0E0 gives 25.
  if (bits & 1) flags |= 1;
  if (bits & 4) flags |= 2;
  if (bits & 8) flags |= 4;
  bool off = (bits & 2) != 0;
  bool plot = (bits & 16) != 0;
  int lineweight = lineweightFromIndex((static_cast<unsigned>(bits) & 0x3E0) >> 5);
  // These references must be read in this order, the material only from R2007, to stay aligned
  // with the handle stream.
  c.ref();  // xref block
  std::uint64_t plotStyle = c.ref();
  std::uint64_t material = c.format.r2007() ? c.ref() : 0;
  std::uint64_t linetype = c.ref();

  writeEntryHead(c, "AcDbLayerTableRecord", h, flags);
  DxfGroups& out = c.out();
  // An index outside 1..255 falls back to the nearest ACI of the RGB, then to 7, so index 0
  // without RGB writes 7. An off layer writes the index negated: off with index 3 gives -3.
  int index = std::abs(color.index);
  if (color.hasRgb && (index <= 0 || index > 255)) index = nearestAci(color.rgb);
  if (index <= 0 || index > 255) index = 7;
  out.integer(62, off ? -index : index);
  if (color.hasRgb) out.integer(420, color.rgb);
  out.nameOf(6, linetype);
  // 290 is written only to say the layer does not plot.
  if (!plot) out.integer(290, 0);
  out.integer(370, lineweight);
  out.handle(390, plotStyle);
  if (material) out.handle(347, material);
}

void decodeLtype(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  BitReader& d = c.data;
  std::string description = c.text();
  double total = d.BD();
  int alignment = d.RC();
  int count = d.RC();
  struct Dash {
    double length;
    int shape;
    Point2 offset;
    double scale, rotation;
    int flags;
  };
  std::vector<Dash> dashes;
  bool hasText = false;
  for (int i = 0; i < count; ++i) {
    Dash dash;
    dash.length = d.BD();
    dash.shape = d.BS();
    dash.offset = d.RD2();
    dash.scale = d.BD();
    dash.rotation = d.BD();
    dash.flags = d.BS();
    // Text dashes decide whether R2007 files carry the 512-byte text area skipped below; before
    // R2007 its 256 bytes are always present.
    hasText = hasText || (dash.flags & 2);
    dashes.push_back(dash);
  }
  // The texts of text dashes sit in a fixed area; the model draws dashes, not their texts.
  if (!c.format.r2007())
    d.bytes(256);
  else if (hasText)
    d.bytes(512);
  c.ref();  // xref block
  std::vector<std::uint64_t> shapeFiles;
  // One shape-file handle follows per dash, so both vectors hold count items and indexing them by
  // dash stays in range.
  for (int i = 0; i < count; ++i) shapeFiles.push_back(c.ref());

  writeEntryHead(c, "AcDbLinetypeTableRecord", h, h.flags);
  DxfGroups& out = c.out();
  out.text(3, description);
  out.integer(72, alignment);
  out.integer(73, count);
  out.real(40, total);
  for (int i = 0; i < count; ++i) {
    const Dash& dash = dashes[static_cast<std::size_t>(i)];
    out.real(49, dash.length);
    out.integer(74, dash.flags);
    // Bits 2 and 4 mark a text or shape dash; only those get the shape, handle, scale, rotation in
    // degrees and offset groups.
    if (dash.flags & 6) {
      out.integer(75, dash.shape);
      out.handle(340, shapeFiles[static_cast<std::size_t>(i)]);
      out.real(46, dash.scale);
      out.real(50, dash.rotation * 180.0 / std::numbers::pi);
      out.real(44, dash.offset.x);
      out.real(45, dash.offset.y);
    }
  }
}

void decodeStyle(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  BitReader& d = c.data;
  int flags = h.flags;
  // The first bit becomes DXF 70 bit 1 and the second bit 4, on top of the xref-dependent bit.
  if (d.B()) flags |= 1;
  if (d.B()) flags |= 4;
  double height = d.BD();
  double width = d.BD();
  double oblique = d.BD();
  int generation = d.RC();
  double lastHeight = d.BD();
  std::string font = c.text();
  std::string bigFont = c.text();

  writeEntryHead(c, "AcDbTextStyleTableRecord", h, flags);
  DxfGroups& out = c.out();
  out.real(40, height);
  out.real(41, width);
  out.real(50, oblique * 180.0 / std::numbers::pi);
  out.integer(71, generation);
  out.real(42, lastHeight);
  out.text(3, font);
  out.text(4, bigFont);
}

void decodeAppid(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  // One byte is read and not written.
  c.data.RC();
  writeEntryHead(c, "AcDbRegAppTableRecord", h, h.flags);
}

// Listed by name only (see the top of the file).
void decodeDimstyle(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  writeEntryHead(c, "AcDbDimStyleTableRecord", h, h.flags);
}
void decodeVport(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  writeEntryHead(c, "AcDbViewportTableRecord", h, h.flags);
}
void decodeView(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  writeEntryHead(c, "AcDbViewTableRecord", h, h.flags);
}
void decodeUcs(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  writeEntryHead(c, "AcDbUCSTableRecord", h, h.flags);
}

void decodeBlockRecord(ObjectContext& c) {
  EntryHead h = readEntryHead(c);
  BitReader& d = c.data;
  DecodedObject& o = c.object;
  int blockFlags = 0;
  if (d.B()) blockFlags |= 1;  // anonymous
  if (d.B()) blockFlags |= 2;  // has attribute definitions
  // Xref and overlay blocks hold no owned entities: they get no count from R2004 and no first/last
  // handles before it.
  bool xref = d.B();
  bool overlay = d.B();
  if (xref) blockFlags |= 4;
  if (overlay) blockFlags |= 8;
  d.B();  // loaded
  std::int32_t owned = 0;
  if (c.format.r2004() && !xref && !overlay) {
    owned = d.BL();
    if (owned < 0 || static_cast<std::size_t>(owned) > c.handles.bitsLeft() / 8)
      throw BitOverrun("more owned entities than the block can hold");
  }
  Point3 base = d.BD3();
  std::string xrefPath = c.text();
  // Each nonzero byte counts one insert handle that is skipped near the end of the handle stream.
  int inserts = 0;
  while (d.RC() != 0) ++inserts;
  std::string description = c.text();
  std::int32_t preview = d.BL();
  // The preview is skipped as raw bytes; its size must not be negative.
  if (preview < 0) throw BitOverrun("block preview with a negative size");
  d.bytes(static_cast<std::size_t>(preview));
  int units = 0;
  bool explodable = true;
  int scalable = 0;
  // Units, explodable and scalable exist only from R2007; older files write 0, 1 and 0.
  if (c.format.r2007()) {
    units = d.BS();
    explodable = d.B();
    scalable = d.RC() ? 1 : 0;
  }
  // The handle reads must keep this order to follow the handle stream; the layout comes after the
  // skipped insert handles.
  c.ref();  // null
  o.blockEntity = c.ref();
  if (!c.format.r2004() && !xref && !overlay) {
    o.firstEntity = c.ref();
    o.lastEntity = c.ref();
  }
  for (std::int32_t i = 0; i < owned; ++i) o.owned.push_back(c.ref());
  o.endBlock = c.ref();
  for (int i = 0; i < inserts; ++i) c.ref();
  o.layout = c.ref();

  DxfGroups& out = c.out();
  out.text(100, "AcDbSymbolTableRecord");
  out.text(100, "AcDbBlockTableRecord");
  // By reference: anonymous names get their number once every record is read.
  out.nameOf(2, o.handle);
  out.handle(340, o.layout);
  out.integer(70, units);
  out.integer(280, explodable ? 1 : 0);
  out.integer(281, scalable);
  // What the BLOCK entity of this record shows in DXF; the DWG keeps it here.
  o.blockBegin.text(100, "AcDbBlockBegin");
  o.blockBegin.nameOf(2, o.handle);
  // The head's xref-dependent bit 16 joins the block's own bits, so an anonymous block with
  // attribute definitions gives 3.
  o.blockBegin.integer(70, blockFlags | (h.flags & 16));
  o.blockBegin.point(10, base);
  // Group 3 repeats the block name under the same handle.
  o.blockBegin.nameOf(3, o.handle);
  o.blockBegin.text(1, xrefPath);
  if (!description.empty()) o.blockBegin.text(4, description);
}

}  // namespace vel::dwg
