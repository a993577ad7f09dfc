/*
 * Checks BitReader's DWG bit-level reads against hand-written bit strings. bitsOf packs a readable
 * string of 0s and 1s into bytes, and bitCount gives the exact number of bits, so each reader is
 * built over just the case's bits. Value cases check the result and that no bits are left over;
 * overrun cases expect BitOverrun; handle cases resolve each HandleRef against an own handle of
 * 0x100. Texts and colours are built and read last.
 */
#include "host/dwg/bit_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace vel::dwg {
namespace {

// "01 00000101" → bytes, most significant bit first; spaces are for the reader of the test.
std::string bitsOf(std::string_view text) {
  std::string out;
  int n = 0;
  for (char c : text) {
    if (c == ' ') continue;
    // A new zero byte is started at every eighth bit, so a last partial byte is padded with zero
    // bits; e.g. "01 00000101" (10 bits) gives 0x41 0x40.
    if (n % 8 == 0) out.push_back('\0');
    // Bit n is set at position 7 - n % 8 of its byte, so the first bit of the text is the byte's
    // most significant bit.
    if (c == '1') out.back() = static_cast<char>(out.back() | (0x80 >> (n % 8)));
    ++n;
  }
  return out;
}

// Counts only the 0 and 1 digits; the reader is given this count rather than the padded byte size,
// so the zero bits that fill the last byte are not counted as data.
std::size_t bitCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += c != ' ';
  return n;
}

TEST(BitReader, IntegersAndDoubles) {
  // Every read returns a double so integer and floating-point reads share one table; the expected
  // integers here all convert to double exactly.
  struct Case {
    const char* note;
    const char* bits;
    std::function<double(BitReader&)> read;
    double expected;
  } cases[] = {
      {"BS raw short", "00 00000001 00000010", [](BitReader& r) { return r.BS(); }, 0x0201},
      {"BS byte", "01 11111111", [](BitReader& r) { return r.BS(); }, 255},
      {"BS zero", "10", [](BitReader& r) { return r.BS(); }, 0},
      {"BS 256", "11", [](BitReader& r) { return r.BS(); }, 256},
      {"BS negative", "00 11111111 11111111", [](BitReader& r) { return r.BS(); }, -1},
      {"BL raw long", "00 00000100 00000011 00000010 00000001", [](BitReader& r) { return r.BL(); },
       0x01020304},
      {"BL byte", "01 00000111", [](BitReader& r) { return r.BL(); }, 7},
      {"BL zero", "10", [](BitReader& r) { return r.BL(); }, 0},
      {"BD one", "01", [](BitReader& r) { return r.BD(); }, 1.0},
      {"BD zero", "10", [](BitReader& r) { return r.BD(); }, 0.0},
      {"BD raw 2.5", "00 00000000 00000000 00000000 00000000 00000000 00000000 00000100 01000000",
       [](BitReader& r) { return r.BD(); }, 2.5},
      {"RC unaligned", "1 10000001",
       [](BitReader& r) {
         // The single leading bit is skipped so RC must read a byte that straddles two bytes of
         // the data: "1 10000001" packs as 0xC0 0x80.
         r.B();
         return r.RC();
       },
       0x81},
      {"3B 0", "0", [](BitReader& r) { return r.threeB(); }, 0},
      {"3B 110", "110", [](BitReader& r) { return r.threeB(); }, 3},
      {"3B 111", "111", [](BitReader& r) { return r.threeB(); }, 7},
      {"BLL two bytes", "010 00000001 00000001", [](BitReader& r) { return r.BLL(); }, 0x101},
      {"OT byte", "00 00010011", [](BitReader& r) { return r.OT(); }, 0x13},
      {"OT byte + 0x1F0", "01 00000010", [](BitReader& r) { return r.OT(); }, 0x1F2},
      {"OT short", "10 11110100 00000001", [](BitReader& r) { return r.OT(); }, 0x1F4},
      {"MC one byte", "00000101", [](BitReader& r) { return r.MC(); }, 5},
      {"MC negative", "01000101", [](BitReader& r) { return r.MC(); }, -5},
      // 0x82 0x01: 2 + (1 << 7) = 130
      {"MC two bytes", "10000010 00000001", [](BitReader& r) { return r.MC(); }, 130},
      {"UMC keeps 0x40", "01000101", [](BitReader& r) { return r.UMC(); }, 0x45},
      // 0x8001 0x0001: 1 + (1 << 15)
      {"MS two words", "00000001 10000000 00000001 00000000", [](BitReader& r) { return r.MS(); },
       32769},
      {"BT zero", "1", [](BitReader& r) { return r.BT(); }, 0.0},
      {"BT value", "0 01", [](BitReader& r) { return r.BT(); }, 1.0},
      {"DD default", "00", [](BitReader& r) { return r.DD(7.25); }, 7.25},
      // 1.0 is 00 00 00 00 00 00 F0 3F; bytes 4 and 5 become 00 80: 3FF0800000000000
      {"DD six bytes", "10 00000000 10000000 00000000 00000000 00000000 00000000",
       [](BitReader& r) { return r.DD(1.0); }, 1.03125},
      {"DD four bytes", "01 00000000 00000000 00000000 00000000",
       [](BitReader& r) { return r.DD(2.0); }, 2.0},
  };
  for (const auto& c : cases) {
    std::string data = bitsOf(c.bits);
    BitReader r(data, bitCount(c.bits));
    // The note names the failing case, since all cases run through one loop.
    EXPECT_EQ(c.read(r), c.expected) << c.note;
    // Catches a read that returns the right value but consumes the wrong number of bits; e.g. "BS
    // zero" must use only its two code bits.
    EXPECT_EQ(r.bitsLeft(), 0u) << c.note << ": every bit of the case is used";
  }
}

TEST(BitReader, EveryReadPastTheEndThrows) {
  struct Case {
    const char* note;
    const char* bits;
    std::function<void(BitReader&)> read;
  } cases[] = {
      {"RC of 7 bits", "1010101", [](BitReader& r) { r.RC(); }},
      {"BS raw short cut", "00 00000001", [](BitReader& r) { r.BS(); }},
      {"BD raw cut", "00 00000000", [](BitReader& r) { r.BD(); }},
      {"BL unused code", "11", [](BitReader& r) { r.BL(); }},
      {"MC never ends", "10000001 10000001", [](BitReader& r) { r.MC(); }},
      {"handle longer than 8 bytes", "0101 1001", [](BitReader& r) { r.H(); }},
      {"handle bytes missing", "0101 0010 00000001", [](BitReader& r) { r.H(); }},
      {"text longer than the data", "01 00001000 01000001", [](BitReader& r) { r.TV(); }},
      {"UTF-16 text cut", "01 00000010 01000001 00000000", [](BitReader& r) { r.TU(); }},
      {"seek past the end", "1", [](BitReader& r) { r.seekBit(2); }},
  };
  // Each case holds too few bits for its read, or a code or length the reader refuses (BL's code
  // 11, a handle byte count of 9), and every one must throw BitOverrun.
  for (const auto& c : cases) {
    std::string data = bitsOf(c.bits);
    BitReader r(data, bitCount(c.bits));
    EXPECT_THROW(c.read(r), BitOverrun) << c.note;
  }
}

TEST(BitReader, HandlesResolveAgainstTheOwnHandle) {
  struct Case {
    const char* bits;
    std::uint8_t code;
    std::uint64_t absolute;  // for own handle 0x100
  } cases[] = {
      {"0101 0001 00001111", 5, 0x0F},
      {"0011 0010 00000001 00000010", 3, 0x102},
      {"0110 0000", 6, 0x101},
      {"1000 0000", 8, 0xFF},
      {"1010 0001 00000100", 0xA, 0x104},
      {"1100 0001 00000100", 0xC, 0xFC},
  };
  for (const auto& c : cases) {
    std::string data = bitsOf(c.bits);
    BitReader r(data, bitCount(c.bits));
    // Each case is a 4-bit code, a 4-bit byte count, then the bytes, most significant first; e.g.
    // code 0xA with the byte 4 resolves to 0x100 + 4 = 0x104, code 0xC with the same byte to 0x100
    // - 4 = 0xFC, and codes 6 and 8 with no bytes to 0x101 and 0xFF.
    HandleRef h = r.H();
    EXPECT_EQ(h.code, c.code) << c.bits;
    EXPECT_EQ(h.absolute(0x100), c.absolute) << c.bits;
  }
}

TEST(BitReader, TextsAndColours) {
  std::string tv = bitsOf("01 00000011 01000001 01000010 00000000");  // "AB" and its zero
  // The TV length of 3 counts the trailing zero byte, yet the text returned is only "AB".
  EXPECT_EQ(BitReader(tv).TV(), "AB");
  // Two UTF-16 units: U+7ED3 U+6784
  std::string tu = bitsOf("01 00000010 11010011 01111110 10000100 01100111");
  // The TU length counts UTF-16 units, each stored low byte first (0xD3 0x7E for U+7ED3), and the
  // text is compared as UTF-8.
  EXPECT_EQ(BitReader(tu).TU(), "结构");

  // ENC with the true-colour flag: BS 0x8005 raw, then BL 0x00112233 raw.
  std::string enc = bitsOf("00 00000101 10000000 00 00110011 00100010 00010001 11000010");
  // The BS read is 0x8005 and its low bits give the index 5; the BL that follows reads as
  // 0xC2112233, and rgb keeps its low 24 bits, 0x112233.
  CmColor c = BitReader(enc).ENC();
  EXPECT_EQ(c.index, 5);
  EXPECT_TRUE(c.hasRgb);
  EXPECT_EQ(c.rgb, 0x112233u);
  // CMC R2004: index 0, BL 0xC3000007 (an index colour), flags 0.
  std::string cmc = bitsOf("10 00 00000111 00000000 00000000 11000011 00000000");
  // With the R2004 flag the BS index 0 is followed by the BL 0xC3000007, and the expected index 7
  // is that BL's low byte.
  EXPECT_EQ(BitReader(cmc).CMC(true).index, 7);
}

}  // namespace
}  // namespace vel::dwg
