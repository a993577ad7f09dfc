/*
 * Implements the bit cursor declared in the header. Every typed read goes through need(), which
 * compares the request with end_ minus pos_, and then through bits() or RC(), which take bits most
 * significant first from the byte under the cursor. The compound reads (BS, BL, BD, DD, the
 * modular values, H, points, texts and colours) are built only from those primitives, so each one
 * advances pos_ by what it consumed and stops with BitOverrun when it cannot finish. setBitEnd and
 * stringStreamStart let callers split one object's bytes into a data stream and a string stream by
 * moving end_ and pos_.
 */
#include "host/dwg/bit_reader.h"

#include <array>
#include <bit>
#include <cstring>

#include "vel/platform/text.h"

namespace vel::dwg {

std::uint64_t HandleRef::absolute(std::uint64_t ownHandle) const {
  // Codes 6 and 8 ignore value, while 0xA and 0xC add or subtract it. For example, own handle 0x20
  // with code 0xC and value 3 gives 0x1D. Every other code, 2-5 included, returns value unchanged.
  switch (code) {
    case 6:
      return ownHandle + 1;
    case 8:
      return ownHandle - 1;
    case 0xA:
      return ownHandle + value;
    case 0xC:
      return ownHandle - value;
    default:
      return value;
  }
}

BitReader::BitReader(std::string_view data) : data_(data), end_(data.size() * 8) {}

// Clamping keeps a bit count larger than the span from letting reads leave it: 5 bytes with
// bitCount 100 gives end_ 40.
BitReader::BitReader(std::string_view data, std::size_t bitCount)
    : data_(data), end_(std::min(bitCount, data.size() * 8)) {}

void BitReader::seekBit(std::size_t bit) {
  // Seeking exactly to end_ is allowed; the next read from there throws.
  if (bit > end_) throw BitOverrun("seek past the end of the data");
  pos_ = bit;
}

void BitReader::setBitEnd(std::size_t bit) {
  // The new end may not lie before the cursor, so bitsLeft, an unsigned end_ minus pos_, cannot
  // wrap.
  if (bit > data_.size() * 8 || bit < pos_) throw BitOverrun("stream end outside the data");
  end_ = bit;
}

void BitReader::need(std::size_t count) const {
  // Comparing with the remaining count, rather than testing pos_ + count > end_, means a huge
  // count cannot overflow the sum.
  if (count > end_ - pos_) throw BitOverrun("read past the end of the data");
}

// Collects count bits most significant first. For example, byte 0xA0 read at bit 0 with count 3
// yields binary 101, which is 5.
unsigned BitReader::bits(unsigned count) {
  need(count);
  unsigned v = 0;
  for (unsigned i = 0; i < count; ++i, ++pos_) {
    auto byte = static_cast<unsigned char>(data_[pos_ >> 3]);
    v = (v << 1) | ((byte >> (7 - (pos_ & 7))) & 1u);
  }
  return v;
}

bool BitReader::B() {
  return bits(1) != 0;
}
unsigned BitReader::BB() {
  return bits(2);
}

unsigned BitReader::threeB() {
  unsigned v = 0;
  for (int i = 0; i < 3 && B(); ++i) v = v * 2 + 1;  // 0, 1 (10), 3 (110), 7 (111)
  return v;
}

std::uint8_t BitReader::RC() {
  need(8);
  // On a byte boundary the whole byte is taken at once; otherwise the eight bits straddle two
  // bytes and come from bits().
  if ((pos_ & 7) == 0) {
    auto v = static_cast<std::uint8_t>(data_[pos_ >> 3]);
    pos_ += 8;
    return v;
  }
  return static_cast<std::uint8_t>(bits(8));
}

std::uint16_t BitReader::RS() {
  need(16);
  std::uint16_t lo = RC();
  // The low byte is read in its own statement before this one, so the two RC calls keep file
  // order.
  return static_cast<std::uint16_t>(lo | (RC() << 8));
}

std::uint32_t BitReader::RL() {
  // Checking all 32 bits up front means a short tail throws before any byte is consumed.
  need(32);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(RC()) << (8 * i);
  return v;
}

std::uint64_t BitReader::RLL() {
  need(64);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(RC()) << (8 * i);
  return v;
}

double BitReader::RD() {
  return std::bit_cast<double>(RLL());
}

std::int16_t BitReader::BS() {
  // A two-bit prefix: 00 a full short, 01 an unsigned byte, 10 zero, 11 the constant 256, so the
  // two common values cost only two bits.
  switch (BB()) {
    case 0:
      return static_cast<std::int16_t>(RS());
    case 1:
      return RC();
    case 2:
      return 0;
    default:
      return 256;
  }
}

std::int32_t BitReader::BL() {
  switch (BB()) {
    case 0:
      return static_cast<std::int32_t>(RL());
    case 1:
      return RC();
    case 2:
      return 0;
    default:
      throw BitOverrun("bitlong with the unused code 3");
  }
}

std::uint64_t BitReader::BLL() {
  // A 3-bit byte count from 0 to 7, followed by that many little-endian bytes; a count of 0 gives
  // 0.
  unsigned count = bits(3);
  std::uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) v |= static_cast<std::uint64_t>(RC()) << (8 * i);
  return v;
}

double BitReader::BD() {
  switch (BB()) {
    case 0:
      return RD();
    case 1:
      return 1.0;
    case 2:
      return 0.0;
    default:
      throw BitOverrun("bitdouble with the unused code 3");
  }
}

// The default's bytes are patched in place: 01 replaces the low four bytes, 10 the next two and
// then the low four, so a value close to the previous one costs 34 or 50 bits.
double BitReader::DD(double defaultValue) {
  // 00 costs two bits and returns the default unchanged; 11 ignores the default and reads all 64
  // bits.
  unsigned code = BB();
  if (code == 0) return defaultValue;
  if (code == 3) return RD();
  auto b = std::bit_cast<std::array<unsigned char, 8>>(defaultValue);
  if (code == 2) {
    b[4] = RC();
    b[5] = RC();
  }
  for (int i = 0; i < 4; ++i) b[i] = RC();
  return std::bit_cast<double>(b);
}

double BitReader::BT() {
  // A set flag bit means thickness 0, and nothing more is read.
  return B() ? 0.0 : BD();
}

Point3 BitReader::BE() {
  if (B()) return {0, 0, 1};
  return BD3();
}

std::uint16_t BitReader::OT() {
  switch (BB()) {
    case 0:
      return RC();
    case 1:
      return static_cast<std::uint16_t>(RC() + 0x1F0);
    default:
      return RS();
  }
}

std::uint64_t BitReader::UMC() {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    // Shifts 0 through 63 are accepted, so at most ten bytes are read before an unterminated run
    // throws.
    if (shift > 63) throw BitOverrun("modular char longer than 64 bits");
    std::uint8_t c = RC();
    // Seven value bits per byte, lowest group first; a clear high bit ends the run. For example,
    // bytes 0x81 0x01 give 1 + (1 << 7) = 129.
    v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) return v;
  }
}

// The last byte's 0x40 bit is the sign, so its value bits are one fewer.
std::int64_t BitReader::MC() {
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    if (shift > 63) throw BitOverrun("modular char longer than 64 bits");
    std::uint8_t c = RC();
    if (c & 0x80) {
      v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      continue;
    }
    // Only the terminating byte's low six bits are value. For example, the single byte 0x45 gives
    // -5.
    v |= static_cast<std::uint64_t>(c & 0x3F) << shift;
    auto s = static_cast<std::int64_t>(v);
    return (c & 0x40) ? -s : s;
  }
}

std::uint32_t BitReader::MS() {
  std::uint32_t v = 0;
  for (int shift = 0;; shift += 15) {
    // Fifteen value bits per little-endian short, with the high bit meaning more follow. Shifts 0,
    // 15 and 30 pass the check, so at most three shorts are read.
    if (shift > 30) throw BitOverrun("modular short longer than 32 bits");
    std::uint16_t w = RS();
    v |= static_cast<std::uint32_t>(w & 0x7FFF) << shift;
    if (!(w & 0x8000)) return v;
  }
}

HandleRef BitReader::H() {
  HandleRef h;
  // A 4-bit code, then a 4-bit byte count. The value bytes are big-endian, unlike the other
  // multi-byte reads. For example, code 5, count 2 and bytes 01 2C give 0x012C.
  h.code = static_cast<std::uint8_t>(bits(4));
  unsigned count = bits(4);
  if (count > 8) throw BitOverrun("handle longer than 8 bytes");
  for (unsigned i = 0; i < count; ++i) h.value = (h.value << 8) | RC();
  return h;
}

Point2 BitReader::RD2() {
  // Each coordinate is read in its own statement, so the file order x, y (then z) is kept in all
  // four point readers.
  double x = RD();
  return {x, RD()};
}
Point3 BitReader::RD3() {
  double x = RD(), y = RD();
  return {x, y, RD()};
}
Point2 BitReader::BD2() {
  double x = BD();
  return {x, BD()};
}
Point3 BitReader::BD3() {
  double x = BD(), y = BD();
  return {x, y, BD()};
}

std::string BitReader::bytes(std::size_t count) {
  // The length is checked against the whole bytes left before the string is allocated, so a
  // damaged length cannot reserve memory for data that is not there.
  if (count > bitsLeft() / 8) throw BitOverrun("text or data longer than what is left");
  std::string out(count, '\0');
  for (auto& c : out) c = static_cast<char>(RC());
  return out;
}

std::string BitReader::TV() {
  // The length is taken as unsigned, so a stored -1 becomes 65535 and bytes() refuses it.
  auto length = static_cast<std::uint16_t>(BS());
  std::string s = bytes(length);
  // Writers count the terminating zero in some versions; the DXF text never carries it.
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

std::string BitReader::TU() {
  auto length = static_cast<std::uint16_t>(BS());
  // Each unit is 16 bits, so the remaining bits are divided by 16 before the buffer is sized.
  if (length > bitsLeft() / 16) throw BitOverrun("text longer than what is left");
  std::u16string units(length, u'\0');
  for (auto& u : units) u = static_cast<char16_t>(RS());
  while (!units.empty() && units.back() == u'\0') units.pop_back();
  return toUtf8(units);
}

CmColor BitReader::CMC(bool r2004) {
  CmColor c;
  c.index = BS();
  // Before R2004 only the bitshort index is stored.
  if (!r2004) return c;
  std::uint32_t rgb = static_cast<std::uint32_t>(BL());
  std::uint8_t flags = RC();
  // The long's top byte chooses the meaning: 0xC2 a true colour in the low 24 bits, 0xC3 an index
  // in the low byte, 0xC0 by layer (256), 0xC1 by block (0). Any other top byte keeps the bitshort
  // index.
  if ((rgb >> 24) == 0xC2) {
    // The index the file keeps beside a true colour is its nearest index colour.
    c.hasRgb = true;
    c.rgb = rgb & 0xFFFFFF;
  } else if ((rgb >> 24) == 0xC3) {
    c.index = static_cast<std::int16_t>(rgb & 0xFF);
  } else if ((rgb >> 24) == 0xC0) {
    c.index = 256;
  } else if ((rgb >> 24) == 0xC1) {
    c.index = 0;
  }
  c.nameFlags = flags & 3;
  return c;
}

CmColor BitReader::ENC() {
  CmColor c;
  auto raw = static_cast<std::uint16_t>(BS());
  // The low nine bits hold the index. Bit 0x8000 without 0x4000 means an RGB long follows, and
  // 0x2000 means a transparency long follows.
  c.index = static_cast<std::int16_t>(raw & 0x1FF);
  // A colour-book colour lives in a DBCOLOR object the handle stream names; no RGB follows.
  if ((raw & 0x8000) && !(raw & 0x4000)) {
    std::uint32_t rgb = static_cast<std::uint32_t>(BL());
    c.hasRgb = true;
    c.rgb = rgb & 0xFFFFFF;
  }
  if (raw & 0x2000) {
    c.hasTransparency = true;
    c.transparency = static_cast<std::uint32_t>(BL());
  }
  c.hasBookHandle = (raw & 0x4000) != 0;
  return c;
}

// Works backwards from endBit: the flag bit sits at endBit - 1, with a 16-bit size before it. For
// example, with endBit 1000, flag 1 and size 200 read at bit 983, the result is 783. The cursor is
// left wherever the last seek put it.
std::size_t stringStreamStart(BitReader& r, std::size_t endBit) {
  if (endBit < 1) throw BitOverrun("string stream flag before the start");
  r.seekBit(endBit - 1);
  if (!r.B()) return endBit;
  std::size_t at = endBit - 1;
  if (at < 16) throw BitOverrun("string stream size before the start");
  at -= 16;
  r.seekBit(at);
  std::size_t size = r.RS();
  if (size & 0x8000) {
    if (at < 16) throw BitOverrun("string stream size before the start");
    at -= 16;
    r.seekBit(at);
    // Low 15 bits come from the first short read, and the earlier short supplies the bits from 15
    // up.
    size = (size & 0x7FFF) | (static_cast<std::size_t>(r.RS()) << 15);
  }
  // The strings must fit between bit 0 and the size field; otherwise at - size would wrap below
  // zero.
  if (size > at) throw BitOverrun("string stream larger than its object");
  return at - size;
}

}  // namespace vel::dwg
