// MTEXT. The file keeps the whole text in one string; DXF cuts it into 250-byte pieces in
// group 3 with the rest in group 1, and a piece never ends inside a character, since the reader
// decodes each piece on its own.
#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {
namespace {

// Where the piece starting at `from` ends: at most 250 bytes on, moved back to a character's
// start. UTF-8 (R2007 on) is cut before a lead byte; code-page text before a byte below 0x80 or
// the lead of a double-byte pair.
std::size_t pieceEnd(const std::string& text, std::size_t from, bool utf8) {
  constexpr std::size_t kPiece = 250;
  std::size_t end = from + kPiece;
  if (utf8) {
    while (end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
  }
  std::size_t at = from;
  while (at < end) {
    std::size_t step = static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    if (at + step > end) break;
    at += step;
  }
  return at;
}

}  // namespace

void writeMTextString(DxfGroups& out, const std::string& text, bool utf8) {
  std::size_t at = 0;
  while (text.size() - at > 250) {
    std::size_t end = pieceEnd(text, at, utf8);
    out.text(3, std::string_view(text).substr(at, end - at));
    at = end;
  }
  out.text(1, std::string_view(text).substr(at));
}

void decodeMText(ObjectContext& c) {
  BitReader& d = c.data;
  Point3 insert = d.BD3();
  Point3 extrusion = d.BD3();
  Point3 xAxis = d.BD3();
  double rectWidth = d.BD();
  double rectHeight = c.format.r2007() ? d.BD() : 0.0;
  double height = d.BD();
  int attachment = d.BS();
  int direction = d.BS();
  d.BD();  // extents height and width: what the text took when last drawn, not in DXF
  d.BD();
  std::string text = c.text();
  std::uint64_t style = c.ref();
  int spacingStyle = 1;
  double spacingFactor = 1.0;
  if (c.format.version >= 1015) {
    spacingStyle = d.BS();
    spacingFactor = d.BD();
    d.B();
  }
  std::int32_t background = 0;
  double backgroundScale = 1.5;
  CmColor backgroundColor;
  std::int32_t backgroundTransparency = 0;
  if (c.format.r2004()) {
    background = d.BL();
    if ((background & 0x01) || (c.format.r2018() && (background & 0x10))) {
      backgroundScale = d.BD();
      backgroundColor = c.color();
      backgroundTransparency = d.BL();
    }
  }
  // R2018 repeats the fields above for annotation scaling and adds column data; the model draws
  // none of it, and nothing the decoder needs comes after it.

  DxfGroups& out = c.out();
  out.text(100, "AcDbMText");
  out.point(10, insert);
  out.real(40, height);
  out.real(41, rectWidth);
  if (c.format.r2007()) out.real(46, rectHeight);
  out.integer(71, attachment);
  out.integer(72, direction);
  writeMTextString(out, text, c.format.r2007());
  out.nameOf(7, style);
  out.extrusion(extrusion);
  // The direction only when the text is turned, as the CAD program writes it.
  if (!(xAxis.x == 1 && xAxis.y == 0 && xAxis.z == 0)) out.point(11, xAxis);
  out.integer(73, spacingStyle);
  out.real(44, spacingFactor);
  if (background != 0) {
    out.integer(90, background);
    if (backgroundColor.index != 0 || backgroundColor.hasRgb) {
      out.integer(63, backgroundColor.index);
      if (backgroundColor.hasRgb) out.integer(421, backgroundColor.rgb);
    }
    out.real(45, backgroundScale);
    out.integer(441, backgroundTransparency);
  }
}

}  // namespace vel::dwg
