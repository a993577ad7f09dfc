// Reading the bit-packed values a DWG stores its objects in. Values are not byte aligned: a
// "bitshort" spends two bits to say whether a short, a byte, 0 or 256 follows, so every read
// advances a bit cursor. Multi-byte raw values are little-endian, each byte taken from the
// current bit position. Every read checks the end first and throws BitOverrun, so a damaged
// object can be dropped by its decoder without touching memory past the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel::dwg {

// The read ran past the data it was given (or a field said something impossible).
class BitOverrun : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Point2 {
  double x = 0, y = 0;
};
struct Point3 {
  double x = 0, y = 0, z = 0;
};

// A reference to another object. Codes 2-5 carry the target's handle; 6, 8, 0xA and 0xC are
// offsets from the handle of the object being read (+1, -1, +value, -value).
struct HandleRef {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
  std::uint64_t absolute(std::uint64_t ownHandle) const;
};

// A colour as the file stores it: an index (0 by block, 256 by layer), and from R2004 on
// optionally a true colour (0xC2rrggbb when `hasRgb`) and the names of a colour book entry.
struct CmColor {
  std::int16_t index = 0;
  bool hasRgb = false;
  std::uint32_t rgb = 0;
  // 1: a colour name follows, 2: a book name follows; texts are read by the caller, since from
  // R2007 they sit in the string stream.
  std::uint8_t nameFlags = 0;
  std::string colorName;
  std::string bookName;
  bool hasTransparency = false;
  std::uint32_t transparency = 0;
  bool hasBookHandle = false;  // the entity's colour book handle follows in the handle stream
};

class BitReader {
 public:
  BitReader() = default;
  // Reads bitCount bits of data (at most data.size() * 8).
  explicit BitReader(std::string_view data);
  BitReader(std::string_view data, std::size_t bitCount);

  std::size_t bitPos() const { return pos_; }
  std::size_t bitEnd() const { return end_; }
  std::size_t bitsLeft() const { return end_ - pos_; }
  void seekBit(std::size_t bit);
  // Limits reading to the first `bit` bits (a stream that shares its bytes with the next one).
  void setBitEnd(std::size_t bit);
  void alignToByte() { seekBit((pos_ + 7) / 8 * 8 > end_ ? end_ : (pos_ + 7) / 8 * 8); }

  bool B();
  unsigned BB();
  unsigned threeB();  // 1-3 bits: count of leading ones
  std::uint8_t RC();
  std::uint16_t RS();
  std::uint32_t RL();
  std::uint64_t RLL();
  double RD();
  std::int16_t BS();
  std::int32_t BL();
  std::uint64_t BLL();
  double BD();
  double DD(double defaultValue);
  double BT();  // thickness: one bit for the common 0
  Point3 BE();  // extrusion: one bit for the common (0,0,1)
  std::uint16_t OT();
  std::int64_t MC();    // modular char, signed
  std::uint64_t UMC();  // modular char without the sign bit (handle deltas keep it for sign)
  std::uint32_t MS();
  HandleRef H();
  Point2 RD2();
  Point3 RD3();
  Point2 BD2();
  Point3 BD3();
  // Text up to R2004: a bitshort length and that many bytes in the file's code page.
  std::string TV();
  // Text from R2007: a bitshort length and that many UTF-16LE units, returned as UTF-8.
  std::string TU();
  // Colours. CMC is the general colour (R2004+ with names), ENC the compact entity colour.
  CmColor CMC(bool r2004);
  CmColor ENC();
  // A length-counted run of raw bytes.
  std::string bytes(std::size_t count);

 private:
  void need(std::size_t bits) const;
  unsigned bits(unsigned count);
  std::string_view data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// From R2007 the texts of a bit stream sit in a stream of their own at its end: the last bit
// before `endBit` says whether there are any, and the 16 (or 32) bits before it their size.
// Returns the bit where the strings start, or endBit when there are none.
std::size_t stringStreamStart(BitReader& r, std::size_t endBit);

}  // namespace vel::dwg
