/*
 * Checks that TagStream turns the text into code and value pairs, each with the line number of its
 * code line, whatever the line ends, padding, byte order mark or trailing bytes after EOF. It must
 * refuse bad codes, truncation, binary DXF and DWG with the file name and line. The Values tests
 * pin the value kind of each code range, the strict real and integer parsers, and the refusals of
 * realAt, integerAt and checkNumbers, which name the line of the value.
 */
#include "host/dxf/tags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dxf/failure_matchers.h"
#include "host/dxf/values.h"

namespace vel::dxf {
namespace {

using test::refusal;
using ::testing::HasSubstr;

struct Pair {
  int code;
  std::string value;
  std::uint32_t line;
  bool operator==(const Pair&) const = default;
};

// Copies each tag's code, value and line out of the stream so that a whole stream compares with
// one EXPECT_EQ.
std::vector<Pair> pairs(std::string data) {
  TagStream s(std::move(data), "t.dxf");
  std::vector<Pair> out;
  for (std::size_t i = 0; i < s.size(); ++i)
    out.push_back({s[i].code, std::string(s.value(i)), s.line(i)});
  return out;
}

TEST(Tokenize, LineEndsSpacesAndEnd) {
  // Codes are trimmed but values are not: " 1.5" keeps its space. Lines are those of the code
  // lines, 1, 3 and 5.
  const std::vector<Pair> expected{{0, "SECTION", 1}, {2, "HEADER", 3}, {10, " 1.5", 5}};
  struct Case {
    const char* note;
    std::string data;
  } cases[] = {
      {"LF", "0\nSECTION\n2\nHEADER\n10\n 1.5\n"},
      {"CR LF", "0\r\nSECTION\r\n2\r\nHEADER\r\n10\r\n 1.5\r\n"},
      {"padded codes", "  0\nSECTION\n  2\nHEADER\n 10  \n 1.5\n"},
      {"no last line end", "0\nSECTION\n2\nHEADER\n10\n 1.5"},
      {"blank tail", "0\nSECTION\n2\nHEADER\n10\n 1.5\n\n\n"},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "0\nSECTION\n2\nHEADER\n10\n 1.5\n"},
      {"stops at EOF", "0\nSECTION\n2\nHEADER\n10\n 1.5\n0\nEOF\ngarbage\x1a"},
  };
  for (const auto& c : cases) {
    auto got = pairs(c.data);
    // Only the last case reaches 0 EOF, which gives a fourth tag; what follows EOF is never read.
    if (got.size() == 4) got.pop_back();  // the EOF tag of the last case
    EXPECT_EQ(got, expected) << c.note;
  }
}

TEST(Tokenize, KeepsLineEndStyle) {
  EXPECT_TRUE(TagStream("0\r\nEOF\r\n", "a").crlf());
  EXPECT_FALSE(TagStream("0\nEOF\n", "a").crlf());
}

TEST(Tokenize, RefusesWithFileAndLine) {
  struct Case {
    const char* note;
    std::string data;
    const char* message;
  } cases[] = {
      {"code not a number", "0\nSECTION\nx2\nHEADER\n", "第 3 行: 组码无效 “x2”"},
      {"code too long", "0\nSECTION\n1234567\nA\n", "第 3 行: 组码无效"},
      {"empty code line", "0\nSECTION\n\nA\n0\nEOF\n", "第 3 行: 组码无效"},
      {"truncated after a code", "0\nSECTION\n2\n", "第 3 行: 文件在组码之后意外结束"},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0xx", 24), "二进制 DXF"},
      {"DWG", "AC1032\0\0", "DWG"},
  };
  for (const auto& c : cases) {
    auto msg = refusal([&] { TagStream(c.data, "图/a.dxf"); });
    // The file name is quoted in every refusal, whatever its characters.
    EXPECT_THAT(msg, HasSubstr("“图/a.dxf”")) << c.note;
    EXPECT_THAT(msg, HasSubstr(c.message)) << c.note << ": " << msg;
  }
}

TEST(Values, KindsFollowCodeRanges) {
  EXPECT_EQ(kindOf(0), ValueKind::Text);
  EXPECT_EQ(kindOf(10), ValueKind::Real);
  EXPECT_EQ(kindOf(59), ValueKind::Real);
  EXPECT_EQ(kindOf(70), ValueKind::Integer);
  EXPECT_EQ(kindOf(90), ValueKind::Integer);
  EXPECT_EQ(kindOf(100), ValueKind::Text);
  // 290, a flag code, is read as an integer even though it lies above 100, whose range is text.
  EXPECT_EQ(kindOf(290), ValueKind::Integer);
  EXPECT_EQ(kindOf(330), ValueKind::Text);
  EXPECT_EQ(kindOf(370), ValueKind::Integer);
  EXPECT_EQ(kindOf(1000), ValueKind::Text);
  EXPECT_EQ(kindOf(1040), ValueKind::Real);
  EXPECT_EQ(kindOf(1071), ValueKind::Integer);
}

TEST(Values, StrictNumbers) {
  EXPECT_EQ(parseReal(" 1.5 "), 1.5);
  EXPECT_EQ(parseReal("-.5"), -0.5);
  EXPECT_EQ(parseReal("+2e3"), 2000.0);
  // A number that overflows a double is refused, not turned into infinity.
  EXPECT_EQ(parseReal("1e400"), std::nullopt);
  for (const char* bad : {"", "abc", "1.5x", "1,5", "nan", "--1"})
    EXPECT_EQ(parseReal(bad), std::nullopt) << bad;
  EXPECT_EQ(parseInteger("  42"), 42);
  EXPECT_EQ(parseInteger("-7"), -7);
  // The integer parser itself refuses a decimal point; integerAt below is looser.
  EXPECT_EQ(parseInteger("4.2"), std::nullopt);
}

TEST(Values, NonNumberWhereNumberBelongsNamesValueLine) {
  TagStream s("0\nLINE\n10\n1.0\n20\nabc\n70\n1.0\n71\n1.5\n", "x.dxf");
  EXPECT_EQ(realAt(s, 1), 1.0);
  EXPECT_THAT(refusal([&] { realAt(s, 2); }), HasSubstr("第 6 行: 组码 20 的值 “abc” 不是数值"));
  EXPECT_EQ(integerAt(s, 3), 1);  // a whole real where an integer belongs is tolerated
  EXPECT_THAT(refusal([&] { integerAt(s, 4); }), HasSubstr("第 10 行"));
  EXPECT_THAT(refusal([&] { checkNumbers(s); }), HasSubstr("第 6 行"));
}

}  // namespace
}  // namespace vel::dxf
