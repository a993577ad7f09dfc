// Text content and layout: MTEXT codes reduced to what shows, line breaking, stacks and line
// spacing on a measurer with fixed advances, and the real fonts' sizes and coverage.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

#include "host/drawing/mtext_layout.h"
#include "host/drawing/text_content.h"
#include "host/drawing/text_metrics.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

// Latin characters half a height wide, CJK a whole one; ink a little inside the advance, from
// the baseline to the text height.
class FixedMeasurer : public TextMeasurer {
 public:
  // Advances are in text heights: 1 for wide CJK characters and 0.5 for the rest, laid end to end
  // from x = 0. Ink sits 0.05 inside each side and reaches height 1. Spaces have no ink, and the
  // font is ignored.
  GlyphRun layout(const TextFont&, std::u16string_view text) override {
    GlyphRun run;
    for (char16_t c : text) {
      PlacedGlyph g;
      g.codePoint = c;
      g.x = run.advance;
      g.advance = isWideCharacter(c) ? 1 : 0.5;
      g.hasInk = c != u' ';
      g.inkMinX = 0.05, g.inkMaxX = g.advance - 0.05, g.inkMaxY = 1;
      run.glyphs.push_back(g);
      run.advance += g.advance;
    }
    return run;
  }
};

// Turns UTF-16 results into UTF-8 so the expectations can be written as plain literals.
std::string utf8(const std::u16string& s) {
  return toUtf8(s);
}

// Each MTEXT string must reduce to the lines listed. Formatting codes and braces vanish, \P and \N
// break lines, and a stack shows as numerator, slash, denominator. An unterminated code is dropped
// along with what follows it.
TEST(TextContent, CodesShowAsPlainText) {
  struct Case {
    const char* mtext;
    std::vector<std::string> lines;
  } cases[] = {
      {"\\pxqc;Title", {"Title"}},
      {"\\pi-3,l3,t4;Item", {"Item"}},
      {"\\A1;\\H2.5x;\\W0.8;\\Q15;\\T1.1;\\C1;\\c255;\\fArial|b1|i0|c0|p34;Text", {"Text"}},
      {"\\LUnder\\l \\OOver\\o \\KStrike\\k", {"Under Over Strike"}},
      {"{\\H2x;Big} small", {"Big small"}},
      {"column one\\Ncolumn two", {"column one", "column two"}},
      {"A\\PB\\P\\PC", {"A", "B", "", "C"}},
      {"1\\~2 \\\\ \\{x\\}", {"1 2 \\ {x}"}},
      {"%%c20 %%d %%p0.5 %%% \\U+2205", {"⌀20 ° ±0.5 % ∅"}},
      {"\\S1/2; \\S+0.015^ 0;", {"1/2 +0.015/ 0"}},
      {"line^Jnext^Itab", {"line", "next tab"}},
      {"no terminator \\H2", {"no terminator "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // A paragraph break with nothing between gives an empty line, as in "A\PB\P\PC".
    for (const Text& l : plainMTextLines(fromUtf8(c.mtext))) got.push_back(utf8(l));
    EXPECT_EQ(got, c.lines) << c.mtext;
  }
  // On a single line %%% gives a lone %, so "%%%50" shows as "%50".
  EXPECT_EQ(utf8(plainSingleLine(u"\\U+2300%%%50")), "⌀%50");
}

TEST(TextContent, LooksAndAlignmentOfSpans) {
  // The first paragraph is right aligned and holds two spans; \pxqc; after the last break starts a
  // second paragraph, centred.
  auto paragraphs = parseMText(u"\\pxqr;{\\H2x;A}\\H10;B\\PC\\pxqc;", 5);
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0].align, MTextParagraph::Align::Right);
  ASSERT_EQ(paragraphs[0].spans.size(), 2u);
  EXPECT_EQ(paragraphs[0].spans[0].height, 2);
  EXPECT_EQ(paragraphs[0].spans[1].height, 2) << "an absolute height over the text's";
  EXPECT_EQ(paragraphs[1].align, MTextParagraph::Align::Centre);
  // A \p code inside braces applies only to the paragraph it starts in, while one outside braces
  // carries to later paragraphs.
  auto scoped = parseMText(u"{\\pxqc;Title\\P}body\\Pmore", 5);
  ASSERT_EQ(scoped.size(), 3u);
  EXPECT_EQ(scoped[0].align, MTextParagraph::Align::Centre);
  EXPECT_EQ(scoped[1].align, MTextParagraph::Align::ByAttachment) << "a group scopes it";
  EXPECT_EQ(scoped[2].align, MTextParagraph::Align::ByAttachment);
  auto carried = parseMText(u"\\pxqr;one\\Ptwo", 5);
  EXPECT_EQ(carried[1].align, MTextParagraph::Align::Right) << "it carries on";
}

// Every character is an atom of width 1, and wrapAtoms returns half-open [from, to) ranges of
// atoms. A width of 5 fits "ab cd" exactly, with its trailing space hanging, and HUGE_VAL never
// breaks.
TEST(MTextLayout, LinesBreakAtSpacesAndBetweenCjkCharacters) {
  struct Case {
    const char* what;
    const char* text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"at spaces", "ab cd ef", 4, {"ab ", "cd ", "ef"}},
      {"a line exactly full", "ab cd ef", 5, {"ab cd ", "ef"}},
      {"spaces hang past the width", "abcd  efgh", 4, {"abcd  ", "efgh"}},
      {"between CJK characters", "结构平面图", 3, {"结构平", "面图"}},
      {"not before closing punctuation", "结构，平面", 2, {"结", "构，", "平面"}},
      {"CJK then a Latin word", "图号A-01", 3, {"图号", "A-01"}},
      {"a long word keeps its own line", "a verylongword b", 4, {"a ", "verylongword ", "b"}},
      {"no width", "ab cd ef", HUGE_VAL, {"ab cd ef"}},
  };
  for (const Case& c : cases) {
    std::u32string text;
    for (char16_t ch : fromUtf8(c.text)) text += ch;
    std::vector<WrapAtom> atoms;
    for (char32_t ch : text) atoms.push_back({ch, 1});
    std::vector<std::string> got;
    for (auto [from, to] : wrapAtoms(atoms, c.width)) {
      std::u16string line;
      for (size_t k = from; k < to; ++k) line += static_cast<char16_t>(text[k]);
      got.push_back(utf8(line));
    }
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

class Layout : public ::testing::Test {
 protected:
  // Builds an MTEXT with the given height, box width, attachment point and line-spacing factor,
  // and lays it out on the fixed measurer. Attachment 1 is top left, 2 top centre and 7 bottom
  // left.
  MTextLayout lay(const char* text, double height = 10, double width = 0, int attachment = 1,
                  double spacing = 1) {
    MText m;
    m.text = text;
    m.height = height;
    m.width = width;
    m.attachment = attachment;
    m.lineSpacing = spacing;
    return layoutMText(m, {}, 1, measurer);
  }
  // The baselines of the runs, top down, without repeats.
  static std::vector<double> baselines(const MTextLayout& l) {
    std::vector<double> out;
    for (const auto& r : l.runs)
      if (std::find(out.begin(), out.end(), r.toPlane.f) == out.end()) out.push_back(r.toPlane.f);
    return out;
  }
  FixedMeasurer measurer;
};

TEST_F(Layout, LineStepIsFiveThirdsOfTheHeightTimesTheFactor) {
  // The step is 5/3 × 10 × 1.5 = 25, and the first baseline sits one height, 10, below the top,
  // giving -10, -35 and -60.
  MTextLayout l = lay("A\\PB\\PC", 10, 0, 1, 1.5);
  EXPECT_EQ(baselines(l), (std::vector<double>{-10, -35, -60}));
  EXPECT_DOUBLE_EQ(l.box.max.y, 0);
  EXPECT_DOUBLE_EQ(l.box.min.y, -60);
  MTextLayout bottom = lay("A\\PB\\PC", 10, 0, 7, 1.5);
  EXPECT_DOUBLE_EQ(bottom.box.min.y, 0) << "bottom attachment: the last baseline on the point";
}

TEST_F(Layout, WrapsAtTheBoxWidthAndAlignsEachLine) {
  // Latin characters are 5 units wide at height 10.
  MTextLayout l = lay("ab cd ef", 10, 25);
  EXPECT_EQ(baselines(l).size(), 2u);
  EXPECT_DOUBLE_EQ(l.box.max.x, 25);
  MTextLayout right = lay("\\pxqr;ab", 10, 100);
  ASSERT_EQ(right.runs.size(), 1u);
  // "ab" is 10 wide, so right aligned in a 100-unit box it starts at 90.
  EXPECT_DOUBLE_EQ(right.runs[0].toPlane.e, 90) << "right aligned in the box";
  MTextLayout centred = lay("ab", 10, 100, 2);
  // Centred on the point, the 10-wide run starts at -5.
  EXPECT_DOUBLE_EQ(centred.runs[0].toPlane.e, -5) << "top centre: centred on the point";
  MTextLayout cjk = lay("结构平面图", 10, 30);
  // CJK characters are 10 wide, so three fit in 30 and the remaining two wrap.
  EXPECT_EQ(baselines(cjk).size(), 2u);
}

TEST_F(Layout, StackedFractionsAndTolerances) {
  MTextLayout half = lay("\\S1/2;");
  ASSERT_EQ(half.runs.size(), 2u);
  ASSERT_EQ(half.bars.size(), 1u);
  const auto &up = half.runs[0], &low = half.runs[1];
  const MTextBar& bar = half.bars[0];
  // d is the run's vertical scale: 0.7 of the height of 10.
  EXPECT_DOUBLE_EQ(up.toPlane.d, 7) << "0.7 of the height";
  EXPECT_DOUBLE_EQ(low.toPlane.d, 7);
  EXPECT_DOUBLE_EQ(bar.from.y, bar.to.y) << "a horizontal bar";
  EXPECT_GT(up.toPlane.f, bar.from.y);
  EXPECT_LT(low.toPlane.f + 7, bar.from.y) << "the denominator's top below the bar";
  double barCentre = (bar.from.x + bar.to.x) / 2;
  // A one-character run is 0.5 wide before the x scale a, so its centre is e + 0.25a.
  EXPECT_NEAR(up.toPlane.e + 0.5 * up.toPlane.a / 2, barCentre, 1e-9) << "centred";
  EXPECT_NEAR(low.toPlane.e + 0.5 * low.toPlane.a / 2, barCentre, 1e-9);
  EXPECT_LE(half.box.min.y, low.toPlane.f) << "the box holds the stack";

  MTextLayout diagonal = lay("\\S1#4;");
  ASSERT_EQ(diagonal.bars.size(), 1u);
  const MTextBar& slash = diagonal.bars[0];
  EXPECT_GT(slash.to.y, slash.from.y);
  EXPECT_GT(slash.to.x, slash.from.x);
  EXPECT_LT(diagonal.runs[0].toPlane.e, slash.from.x);
  EXPECT_GT(diagonal.runs[1].toPlane.e, slash.from.x);
  EXPECT_GT(diagonal.runs[0].toPlane.f, diagonal.runs[1].toPlane.f);

  // A tolerance stack draws no bar; its upper and lower parts share a left edge after "30", two
  // 5-unit characters wide.
  MTextLayout tolerance = lay("30\\S+0.015^ 0;");
  ASSERT_EQ(tolerance.runs.size(), 3u);
  EXPECT_TRUE(tolerance.bars.empty());
  EXPECT_DOUBLE_EQ(tolerance.runs[1].toPlane.e, tolerance.runs[2].toPlane.e) << "left aligned";
  EXPECT_GT(tolerance.runs[1].toPlane.f, tolerance.runs[2].toPlane.f);
  EXPECT_GE(tolerance.runs[1].toPlane.e, 10) << "after the 30";
}

// ---- real fonts ---------------------------------------------------------------------------

TEST(TextFonts, BigFontCharactersFillAnEmBoxAsHighAsTheText) {
  // Two fonts: the first for Latin text, the second a big font for CJK. Advances and ink are in
  // text heights, so five CJK characters should advance 5.
  TextFont bigFont{"gbenor.shx", "gbcbig.shx"};
  GlyphRun chinese = layoutGlyphs(bigFont, u"结构平面图");
  TextInk ink = chinese.ink();
  EXPECT_NEAR(chinese.advance, 5, 0.01) << "a text height per character";
  EXPECT_GT(ink.minY, -0.05);
  EXPECT_LT(ink.maxY, 1.0);
  EXPECT_GT(ink.maxY - ink.minY, 0.8);
  TextInk latin = layoutGlyphs(bigFont, u"HS-01").ink();
  EXPECT_NEAR(latin.maxY, 1, 0.03) << "capitals as high as the text";
  EXPECT_LT(latin.advance, 5 * 0.9) << "a narrow sans";
  // Without a big font the stand-in's CJK characters are sized the same way.
  EXPECT_NEAR(layoutGlyphs({"txt.shx", ""}, u"结构").advance, 2, 0.01);
  // TrueType styles keep capitals as high as the text, so their CJK characters come out wider.
  EXPECT_GT(layoutGlyphs({"simsun.ttf", ""}, u"结构").advance, 2.4);
}

TEST(TextFonts, SymbolsComeFromAFaceThatHasThem) {
  // Each font must yield five glyphs for ⌀ ° ± ∅ 结, each with a face that really maps the
  // character. FT_Get_Char_Index returns 0 when a face lacks it, which shows whether a face with
  // the symbol was used.
  for (const char* font : {"txt.shx", "gbenor.shx", "simsun.ttf", "arial.ttf"}) {
    GlyphRun run = layoutGlyphs({font, ""}, plainSingleLine(u"%%c%%d%%p\\U+2205结"));
    ASSERT_EQ(run.glyphs.size(), 5u) << font;
    for (const PlacedGlyph& g : run.glyphs) {
      ASSERT_NE(g.face, nullptr) << font << " U+" << std::hex << unsigned(g.codePoint);
      EXPECT_NE(FT_Get_Char_Index(static_cast<FT_Face>(g.face), g.codePoint), 0u)
          << font << " U+" << std::hex << unsigned(g.codePoint);
      EXPECT_TRUE(g.hasInk);
    }
  }
}

}  // namespace
}  // namespace vel::host
