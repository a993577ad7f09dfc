// Both LZ77 decoders on hand-made streams: what they decode, and how they refuse streams that
// would read past their input, reach before their output, or outgrow their stated size.
#include <gtest/gtest.h>

#include <string>

#include "host/dwg/dwg_damage.h"
#include "host/dwg/dwg_lz77.h"

namespace vel::dwg {
namespace {

using namespace std::string_literals;

struct Stream {
  const char* note;
  std::string in;
  std::string out;  // empty: refused
};

const Stream kR2004[] = {
    {"literal run of 1+3, then the end",
     "\x01"
     "abcd"
     "\x11"s,
     "abcd"},
    {"a run copied from one back (overlapping)",
     "\x01"
     "abcd"
     "\x50\x00"
     "\x11"s,
     "abcddddd"},
    {"a copy from three back, then two literal bytes",
     "\x01"
     "abcd"
     "\x5A\x00"
     "xy"
     "\x11"s,
     "abcdbcdbxy"},
    {"long literal length (0, then 1: 15+1+3)", "\x00\x01"s + std::string(19, 'q') + "\x11",
     std::string(19, 'q')},
    {"first byte above 0x11 is a literal run",
     "\x14"
     "abc"
     "\x11"s,
     "abc"},
    {"ends before its end mark",
     "\x01"
     "abcd"s,
     ""},
    {"literal run longer than the input",
     "\x05"
     "abc"s,
     ""},
    {"copy from before the start",
     "\x01"
     "abcd"
     "\x50\x08"
     "\x11"s,
     ""},
    {"opcode where a literal length cannot be",
     "\x01"
     "abcd"
     "\x05"
     "\x11"s,
     ""},
};

class R2004Stream : public ::testing::TestWithParam<Stream> {};

TEST_P(R2004Stream, DecodesOrRefuses) {
  const Stream& s = GetParam();
  if (s.out.empty()) {
    EXPECT_THROW(decompressR2004(s.in, 100), DwgDamage) << s.note;
  } else {
    EXPECT_EQ(decompressR2004(s.in, 100), s.out) << s.note;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, R2004Stream, ::testing::ValuesIn(kR2004));

TEST(R2004Stream, NeverGrowsPastItsStatedSize) {
  // A run of 4 where only 6 bytes may come out.
  EXPECT_THROW(decompressR2004("\x01"
                               "abcd"
                               "\x50\x00"
                               "\x11"s,
                               6),
               DwgDamage);
  EXPECT_EQ(decompressR2004("\x01"
                            "abcd"
                            "\x50\x00"
                            "\x11"s,
                            8)
                .size(),
            8u);
}

const Stream kR2007[] = {
    {"eight literal bytes kept in order",
     "\x00"
     "ABCDEFGH"s,
     "ABCDEFGH"},
    {"three literal bytes stored reversed",
     "\x20\x00\x00\x03"
     "xyz"s,
     "zyx"},
    {"sixteen literal bytes with halves swapped",
     "\x08"
     "01234567"
     "89abcdef"s,
     "89abcdef01234567"},
    {"a literal then a run copied from one back",
     "\x20\x00\x00\x03"
     "xyz"
     "\x50\x00"s,
     "zyxxxxxx"},
    {"literal longer than the input",
     "\x00"
     "ABC"s,
     ""},
    {"copy from before the start",
     "\x20\x00\x00\x03"
     "xyz"
     "\x50\x20"s,
     ""},
    {"instruction cut short",
     "\x20\x00\x00\x03"
     "xyz"
     "\x50"s,
     ""},
};

class R2007Stream : public ::testing::TestWithParam<Stream> {};

TEST_P(R2007Stream, DecodesOrRefuses) {
  const Stream& s = GetParam();
  if (s.out.empty()) {
    EXPECT_THROW(decompressR2007(s.in, 100), DwgDamage) << s.note;
  } else {
    EXPECT_EQ(decompressR2007(s.in, 100), s.out) << s.note;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, R2007Stream, ::testing::ValuesIn(kR2007));

TEST(R2007Stream, NeverGrowsPastItsStatedSize) {
  EXPECT_THROW(decompressR2007("\x00"
                               "ABCDEFGH"s,
                               7),
               DwgDamage);
}

}  // namespace
}  // namespace vel::dwg
