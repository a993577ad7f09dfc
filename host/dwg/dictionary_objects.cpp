// DICTIONARY (with and without a default entry), PLOTSETTINGS and LAYOUT: the objects the model
// finds its layouts and their plot settings through.
#include <numbers>

#include "host/dwg/kind_decoders.h"

namespace vel::dwg {
namespace {

// Shared by both dictionary kinds. The count, cloning flag and hard-owner byte come from the data
// stream, then each entry takes a name from c.text() and a handle from c.ref().
void readDictionary(ObjectContext& c) {
  BitReader& d = c.data;
  std::int32_t count = d.BL();
  // The count is bounded at eight handle-stream bits per entry, so a damaged count is refused
  // before the loop starts.
  if (count < 0 || static_cast<std::size_t>(count) > c.handles.bitsLeft() / 8)
    throw BitOverrun("more dictionary entries than the object can hold");
  int cloning = d.BS();
  int hardOwner = d.RC();
  DxfGroups& out = c.out();
  out.text(100, "AcDbDictionary");
  // Group 280 is written only for a nonzero hard-owner byte; 281 is always written.
  if (hardOwner) out.integer(280, hardOwner);
  out.integer(281, cloning);
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = c.text();
    std::uint64_t entry = c.ref();
    // Entries with a null handle or an empty name are still read, keeping both streams in step,
    // but they are not written.
    if (entry == 0 || name.empty()) continue;
    out.text(3, name);
    // Entries of a hard-owning dictionary go to 360, all others to 350.
    out.handle(hardOwner ? 360 : 350, entry);
  }
}

// The plot settings shared by PLOTSETTINGS and LAYOUT, as AcDbPlotSettings groups.
void readPlotSettings(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  // The file's field order differs from the DXF order below, so every field is read into a local
  // first.
  std::string pageName = c.text();
  std::string printer = c.text();
  int flags = d.BS();
  double left = d.BD(), bottom = d.BD(), right = d.BD(), top = d.BD();
  double width = d.BD(), height = d.BD();
  std::string paper = c.text();
  double originX = d.BD(), originY = d.BD();
  int units = d.BS();
  int rotation = d.BS();
  int type = d.BS();
  double llx = d.BD(), lly = d.BD(), urx = d.BD(), ury = d.BD();
  // Only files before R2004 store a view name text here; from R2004 group 6 goes out empty.
  std::string viewName = c.format.r2004() ? "" : c.text();
  double numerator = d.BD(), denominator = d.BD();
  std::string styleSheet = c.text();
  int scaleType = d.BS();
  double scaleFactor = d.BD();
  Point2 imageOrigin = d.BD2();
  // Defaults for files before R2004, which store none of these three; groups 76-78 are not written
  // for them either.
  int shadeMode = 0, shadeResolution = 0, dpi = 300;
  if (c.format.r2004()) {
    shadeMode = d.BS();
    shadeResolution = d.BS();
    dpi = d.BS();
    // This reference is read only to advance the handle stream; its value is not written.
    c.ref();  // plot view
  }
  if (c.format.r2007()) c.ref();  // visual style

  out.text(100, "AcDbPlotSettings");
  out.text(1, pageName);
  out.text(2, printer);
  out.text(4, paper);
  out.text(6, viewName);
  out.real(40, left);
  out.real(41, bottom);
  out.real(42, right);
  out.real(43, top);
  out.real(44, width);
  out.real(45, height);
  out.real(46, originX);
  out.real(47, originY);
  out.real(48, llx);
  out.real(49, lly);
  out.real(140, urx);
  out.real(141, ury);
  out.real(142, numerator);
  out.real(143, denominator);
  out.integer(70, flags);
  out.integer(72, units);
  out.integer(73, rotation);
  out.integer(74, type);
  out.text(7, styleSheet);
  out.integer(75, scaleType);
  if (c.format.r2004()) {
    out.integer(76, shadeMode);
    out.integer(77, shadeResolution);
    out.integer(78, dpi);
  }
  out.real(147, scaleFactor);
  out.real(148, imageOrigin.x);
  out.real(149, imageOrigin.y);
}

}  // namespace

void decodeDictionary(ObjectContext& c) {
  readDictionary(c);
}

void decodeDictionaryWithDefault(ObjectContext& c) {
  readDictionary(c);
  // The default entry's handle follows all the entries, so readDictionary must run first.
  std::uint64_t fallback = c.ref();
  c.out().text(100, "AcDbDictionaryWithDefault");
  c.out().handle(340, fallback);
}

void decodePlotSettings(ObjectContext& c) {
  readPlotSettings(c, c.out());
}

void decodeLayout(ObjectContext& c) {
  BitReader& d = c.data;
  DxfGroups& out = c.out();
  // LAYOUT starts with the full plot settings, so its AcDbPlotSettings groups come before
  // AcDbLayout.
  readPlotSettings(c, out);
  std::string name = c.text();
  std::int32_t tab = d.BL();
  int flags = d.BS();
  Point3 ucsOrigin = d.BD3();
  Point2 limMin = d.RD2();
  Point2 limMax = d.RD2();
  Point3 insBase = d.BD3();
  Point3 xAxis = d.BD3();
  Point3 yAxis = d.BD3();
  double elevation = d.BD();
  int orthoType = d.BS();
  Point3 extMin = d.BD3();
  Point3 extMax = d.BD3();
  std::int32_t viewports = c.format.r2004() ? d.BL() : 0;
  // The references are read as block, active viewport, base UCS, named UCS, but DXF writes the
  // named UCS (345) before the base UCS (346).
  std::uint64_t block = c.ref();
  std::uint64_t activeViewport = c.ref();
  std::uint64_t baseUcs = c.ref();
  std::uint64_t namedUcs = c.ref();
  (void)viewports;
  // The name is also kept on the decoded object, beside group 1.
  c.object.name = name;

  out.text(100, "AcDbLayout");
  out.text(1, name);
  out.integer(70, flags);
  out.integer(71, tab);
  out.point(10, limMin);
  out.point(11, limMax);
  out.point(12, insBase);
  out.point(14, extMin);
  out.point(15, extMax);
  out.real(146, elevation);
  out.point(13, ucsOrigin);
  out.point(16, xAxis);
  out.point(17, yAxis);
  out.integer(76, orthoType);
  out.handle(330, block);
  if (activeViewport) out.handle(331, activeViewport);
  if (namedUcs) out.handle(345, namedUcs);
  if (baseUcs) out.handle(346, baseUcs);
}

}  // namespace vel::dwg
