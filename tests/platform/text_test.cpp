#include "vel/platform/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vel {
namespace {

// Forces the ANSI code page for one test and restores the CTest default after it.
class AnsiCodePage : public ::testing::Test {
 protected:
  void use(const char* codePage) {
    setenv("VELORA_ACP", codePage, 1);
    refreshAnsiCodePage();
  }
  void TearDown() override {
    setenv("VELORA_ACP", "65001", 1);
    refreshAnsiCodePage();
  }
};

TEST_F(AnsiCodePage, ChineseFileNameTravelsAsGbkBytesAndBack) {
  use("936");
  ASSERT_EQ(ansiCodePage(), 936);
  const Text name = u"结构施工图.dwg";
  const std::string gbk = "\xBD\xE1\xB9\xB9\xCA\xA9\xB9\xA4\xCD\xBC.dwg";
  EXPECT_EQ(toAnsi(name), gbk);
  EXPECT_EQ(fromAnsi(gbk), name);
}

TEST_F(AnsiCodePage, WhatGbkCannotHoldBecomesOneQuestionMark) {
  use("936");
  // Code page 936 as Windows has it maps the euro sign to 0x80; an emoji (a surrogate pair) and
  // Hangul have no place in it and each become a single "?".
  EXPECT_EQ(toAnsi(u"€"), "\x80");
  EXPECT_EQ(fromAnsi("\x80"), u"€");
  EXPECT_EQ(toAnsi(u"图😀纸"), "\xCD\xBC?\xD6\xBD");
  EXPECT_EQ(toAnsi(u"한글"), "??");
  // The other way, a broken double-byte sequence becomes U+FFFD and the byte after it survives.
  EXPECT_EQ(fromAnsi("a\x81"), u"a\uFFFD");
  EXPECT_EQ(fromAnsi("\x81 b"), u"\uFFFD b");
}

TEST_F(AnsiCodePage, Utf8CodePagePassesTextThrough) {
  use("65001");
  const std::string utf8 = "\xE7\xBB\x93\xE6\x9E\x84 \xF0\x9F\x98\x80";  // 结构 😀
  EXPECT_EQ(fromAnsi(utf8), u"结构 😀");
  EXPECT_EQ(toAnsi(u"结构 😀"), utf8);
  EXPECT_EQ(fromAnsi("a\xFF"), u"a\uFFFD");
}

TEST(CodePage, UnknownNumberIsInvalidCall) {
  try {
    (void)toCodePage(u"x", 12345);
    FAIL() << "an unknown code page must be refused";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 5);
  }
}

TEST(CodePage, FindsWhatAConversionWouldReplace) {
  struct Case {
    const char* note;
    int codePage;
    std::string bytes;
    std::optional<std::size_t> invalidAt;
  };
  const Case bytes[] = {
      {"GBK", 936, "a\xCD\xBC", std::nullopt},
      {"GBK, a lead byte without its trail", 936, "a\xCD\xBC\x81 b", 3},
      {"UTF-8, a lone continuation byte", 65001, "ab\x80", 2},
      {"UTF-8, an encoded surrogate", 65001, "a\xED\xA0\x80", 1},
      {"UTF-16 LE, a cut-off unit", 1200, std::string("a\0b", 3), 2},
  };
  for (const Case& c : bytes)
    EXPECT_EQ(firstInvalidBytes(c.bytes, c.codePage), c.invalidAt) << c.note;

  struct TextCase {
    const char* note;
    int codePage;
    std::u16string text;
    std::optional<std::size_t> unmappableAt;
  };
  const TextCase texts[] = {
      {"GBK holds the euro sign", 936, u"图€", std::nullopt},
      {"but no emoji", 936, u"图😀纸", 1},
      {"nor Hangul", 936, u"ab한", 2},
      {"GB18030 holds every character", 54936, u"图😀한", std::nullopt},
      {"UTF-8 no lone surrogate", 65001, std::u16string(u"a") + char16_t(0xD800) + u"b", 1},
      {"UTF-16 BE holds an emoji", 1201, u"😀", std::nullopt},
  };
  for (const TextCase& c : texts)
    EXPECT_EQ(firstUnmappable(c.text, c.codePage), c.unmappableAt) << c.note;
}

TEST(CaseInsensitive, ComparesByUnicodeFolding) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  };
  const Case cases[] = {
      {u"AutoCAD.Application", u"autocad.APPLICATION", true},
      {u"ＡＢＣ", u"ａｂｃ", true},   // full-width letters fold like ASCII ones
      {u"ＡＢＣ", u"ABC", false},     // but stay distinct from their ASCII look-alikes
      {u"STRASSE", u"straße", true},  // full folding: ß is ss
      {u"图框", u"图框", true},
      {u"a", u"a ", false},
      {u"", u"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal) << toUtf8(c.a) << " vs " << toUtf8(c.b);
  }
  EXPECT_LT(compareIgnoreCase(u"apple", u"BANANA"), 0);
  EXPECT_GT(compareIgnoreCase(u"b", u"A"), 0);
}

TEST(TrimSpaces, RemovesOnlyPlainSpacesAtTheEnds) {
  EXPECT_EQ(trimSpaces(u"  A1 图号  "), u"A1 图号");
  EXPECT_EQ(trimSpaces(u"\tA\u3000"), u"\tA\u3000");  // tabs and ideographic spaces stay
  EXPECT_EQ(trimSpaces(u"   "), u"");
}

TEST(SplitText, GivesThePiecesTheRuntimeGives) {
  struct Case {
    const char16_t* text;
    const char16_t* separator;
    std::vector<Text> pieces;
  };
  const Case cases[] = {
      {u"", u",", {}},  // empty text: empty array
      {u"a,b,c", u",", {u"a", u"b", u"c"}},
      {u",a,,", u",", {u"", u"a", u"", u""}},     // empty pieces kept
      {u"a,b", u"", {u"a,b"}},                    // empty separator: the whole text
      {u"A1--A2--", u"--", {u"A1", u"A2", u""}},  // a separator of several characters
      {u"abc", u";", {u"abc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitText(c.text, c.separator), c.pieces) << toUtf8(c.text);
  }
}

// What a terminal shows: characters decoded from UTF-16 whole or as U+FFFD, and the cells each
// takes. Widths follow Unicode's properties, not a table of blocks.
TEST(DisplayColumns, DecodesAndMeasuresWhatATerminalShows) {
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  const char16_t highAtTheEnd[] = {u'a', 0xDBFF, 0};
  struct Case {
    const char* what;
    std::u16string text;
    std::u32string points;
    std::size_t columns;
  } cases[] = {
      {"ASCII", u"ab1", U"ab1", 3},
      {"CJK ideographs and fullwidth forms", u"图号Ａ", U"图号Ａ", 6},
      {"Hangul syllable", u"한", U"한", 2},
      {"decomposed Hangul: the vowel and final join the initial", u"\u1112\u1161\u11AB",
       U"\u1112\u1161\u11AB", 2},
      {"combining marks take no cell", u"e\u0301a\u20DD", U"e\u0301a\u20DD", 2},
      {"zero width space, joiner and BOM", u"a\u200B\u200D\uFEFFb", U"a\u200B\u200D\uFEFFb", 2},
      {"controls", u"a\tb\u0085", U"a\tb\u0085", 2},
      {"emoji from a surrogate pair", u"\U0001F600!", U"\U0001F600!", 3},
      {"an ideograph beyond the basic plane", u"\U00020000", U"\U00020000", 2},
      {"a symbol shown as text", u"\u2605", U"\u2605", 1},
      {"lone surrogates", lone, U"a\uFFFDb\uFFFD", 4},
      {"a high surrogate at the end", highAtTheEnd, U"a\uFFFD", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codePoints(c.text), c.points);
    EXPECT_EQ(displayColumns(c.text), c.columns);
  }
}

}  // namespace
}  // namespace vel
