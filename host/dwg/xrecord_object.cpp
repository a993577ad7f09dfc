// XRECORD: arbitrary group codes and values an application stores. The DWG keeps them as a
// byte run of (raw short code, value) pairs whose value form follows from the code, as in DXF.
#include "host/dwg/kind_decoders.h"
#include "vel/platform/text.h"

namespace vel::dwg {
namespace {

enum class Form { Text, Point, Real, Int16, Int32, Int64, Byte, Bool, Chunk, HandleText, Id };

// Chooses how a value is stored from its group code by DXF ranges; anything unmatched, negative
// codes included, is read as text. For example 1070 is a 16-bit integer and 1071 a 32-bit one.
Form formOf(int code) {
  auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
  if (in(10, 18) || in(110, 112) || in(210, 210) || in(1010, 1013)) return Form::Point;
  if (in(38, 59) || in(140, 149) || in(460, 469) || in(1040, 1042)) return Form::Real;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return Form::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return Form::Int32;
  if (in(160, 169)) return Form::Int64;
  if (in(280, 289)) return Form::Byte;
  if (in(290, 299)) return Form::Bool;
  if (in(310, 319) || code == 1004) return Form::Chunk;
  if (code == 105 || in(320, 329) || in(390, 399) || in(480, 481)) return Form::HandleText;
  if (in(330, 369)) return Form::Id;
  return Form::Text;
}

// Two uppercase hex digits per byte, high nibble first: bytes 0x1F 0xA0 give 1FA0.
std::string hexOf(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    s.push_back(hex[b >> 4]);
    s.push_back(hex[b & 15]);
  }
  return s;
}

}  // namespace

namespace {

// An XRECORD text: a raw short length, then (up to R2004) a code-page byte and the bytes, or
// (from R2007) that many UTF-16 units.
std::string readRecordText(ObjectContext& c) {
  BitReader& d = c.data;
  std::uint16_t length = d.RS();
  if (!c.format.r2007()) {
    d.RC();
    return d.bytes(length);
  }
  // The R2007 form is bounded by the bits left at 16 per unit before allocating, and trailing NULs
  // are trimmed before converting to UTF-8.
  if (length > d.bitsLeft() / 16) throw BitOverrun("text longer than its object");
  std::u16string text(length, u'\0');
  for (auto& u : text) u = static_cast<char16_t>(d.RS());
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return toUtf8(text);
}

}  // namespace

void decodeXRecord(ObjectContext& c) {
  BitReader& d = c.data;
  // The pairs fill size bytes counted from here; size must fit the bits left, so a negative or
  // oversized value throws.
  std::int32_t size = d.BL();
  if (size < 0 || static_cast<std::size_t>(size) > d.bitsLeft() / 8)
    throw BitOverrun("record data longer than its object");
  std::size_t end = d.bitPos() + static_cast<std::size_t>(size) * 8;
  // Values are gathered apart so that AcDbXrecord and 280 precede them in the output.
  DxfGroups values;
  while (d.bitPos() < end) {
    // Each pair is a raw short code and a value whose form formOf picks.
    int code = static_cast<std::int16_t>(d.RS());
    switch (formOf(code)) {
      case Form::Text:
        values.text(code, readRecordText(c));
        break;
      case Form::HandleText:
        values.text(code, readRecordText(c));
        break;
      case Form::Point:
        values.point(code, d.RD3());
        break;
      case Form::Real:
        values.real(code, d.RD());
        break;
      case Form::Int16:
        values.integer(code, static_cast<std::int16_t>(d.RS()));
        break;
      case Form::Int32:
        values.integer(code, static_cast<std::int32_t>(d.RL()));
        break;
      case Form::Int64:
        values.integer(code, static_cast<std::int64_t>(d.RLL()));
        break;
      case Form::Byte:
        values.integer(code, d.RC());
        break;
      case Form::Bool:
        values.integer(code, d.RC() ? 1 : 0);
        break;
      case Form::Chunk:
        // A chunk is a length byte and that many bytes, written as hex.
        values.text(code, hexOf(d.bytes(d.RC())));
        break;
      case Form::Id:
        // Ids are 8-byte raw handles.
        values.handle(code, d.RLL());
        break;
    }
  }
  // Seeking to end puts the cloning flag right after the pairs wherever the last value stopped.
  d.seekBit(end);
  int cloning = d.BS();
  DxfGroups& out = c.out();
  out.text(100, "AcDbXrecord");
  out.integer(280, cloning);
  for (const DxfGroup& g : values.groups()) out.groups().push_back(g);
}

}  // namespace vel::dwg
