// Name lookup, arrangement order, drawing scale and number stripping, through the exports where
// the exports add something (conversion, message boxes, last error).
#include "VelCore/frame_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::core {
namespace {

// Builds a list with lower bound 0 from the given names.
VArray<AnsiText> names(std::vector<AnsiText> items) {
  return VArray<AnsiText>(0, std::move(items));
}

// One case of MatchCase: the name, the list, the separator, and the index expected, where -1 means
// no match.
struct MatchRow {
  const char* note;
  AnsiText name;
  std::vector<AnsiText> list;
  AnsiText separator;
  Integer expected;
};

// MatchCase returns the lowest index whose element, or with a separator any piece of it, equals
// the name ignoring letter case. "TITLE" matches the piece of "NO,TITLE" at index 1, but the whole
// text "NO,TITLE" does not, because with a separator only pieces are compared.
TEST(MatchCase, FindsTheFirstElementNamingTheName) {
  const MatchRow rows[] = {
      {"letter case is ignored", "a4a", {"A4b", "A4a"}, "", 1},
      {"spaces count", "A4a", {"A4b", " A4a"}, "", -1},
      {"pieces with a separator", "TITLE", {"SCALE", "NO,TITLE"}, ",", 1},
      {"a separated element is only compared by pieces",
       "NO,TITLE",
       {"SCALE", "NO,TITLE"},
       ",",
       -1},
      {"without a separator the whole element counts", "NO,TITLE", {"NO,TITLE"}, "", 0},
      {"an empty middle piece matches an empty name", "", {"A,,B"}, ",", 0},
      {"the lower index wins", "X", {"x", "X"}, "", 0},
      {"full-width letters fold too", "Ａ４", {"ａ４"}, "", 0},
  };
  for (const MatchRow& row : rows) {
    VArray<AnsiText> list = names(row.list);
    EXPECT_EQ(MatchCase(row.name, list, row.separator), row.expected) << row.note;
  }
  // A list never sized also gives -1.
  VArray<AnsiText> never;
  EXPECT_EQ(MatchCase("A", never, ""), -1);
}

// The text needs three semicolon-separated fields, with a numeric mode. Fields are trimmed, so " 0
// " counts as 0. A flag is kTrue only for the text "0": "00" gives kFalse.
TEST(ArrangeText, FlagsAreTrueOnlyForZero) {
  auto spec = parseArrangeText(u" 0 ;1;3");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->xFlag, kTrue);
  EXPECT_EQ(spec->yFlag, kFalse);
  EXPECT_EQ(spec->mode, 3);
  EXPECT_FALSE(parseArrangeText(u"0;0"));
  EXPECT_FALSE(parseArrangeText(u"0;0;x"));
  EXPECT_EQ(parseArrangeText(u"00;-0;4")->xFlag, kFalse);
}

// Starts from the identity order 0..n-1 and returns the permutation that arrangeOrder leaves, as
// indices into boxes.
std::vector<std::size_t> arranged(const std::vector<Box>& boxes, Integer mode, VBool x, VBool y,
                                  Grouping grouping) {
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  arrangeOrder(order, boxes, mode, x, y, grouping);
  return order;
}

// A square of side size whose lower-left corner is (left, bottom).
Box at(double left, double bottom, double size = 100) {
  return {left, bottom, left + size, bottom + size};
}

// Mode 1 sorts by left edge: lefts 30, 10, 20 give 1, 2, 0 ascending with the x flag set, and 0,
// 2, 1 when it is kFalse. Mode 2 with the y flag set puts the highest bottom first: 500, 250, 0
// gives 1, 2, 0.
TEST(Arrangement, SingleKeyModes) {
  std::vector<Box> lefts{at(30, 0), at(10, 0), at(20, 0)};
  EXPECT_EQ(arranged(lefts, 1, kTrue, kTrue, Grouping::Exact), (std::vector<std::size_t>{1, 2, 0}));
  EXPECT_EQ(arranged(lefts, 1, kFalse, kTrue, Grouping::Exact),
            (std::vector<std::size_t>{0, 2, 1}));
  std::vector<Box> bottoms{at(0, 0), at(0, 500), at(0, 250)};
  EXPECT_EQ(arranged(bottoms, 2, kTrue, kTrue, Grouping::Exact),
            (std::vector<std::size_t>{1, 2, 0}));
  // Flags count only when exactly -1.
  EXPECT_EQ(arranged(bottoms, 2, kTrue, 1, Grouping::Exact), (std::vector<std::size_t>{0, 2, 1}));
}

// All boxes are 100 high, so the tolerance is 50. Bottoms 200 and 205 form one row, and 0 and -3
// another. The upper row comes first, each row read left to right: 2, 3, then 0, 1.
TEST(Arrangement, WorkedExampleOfRows) {
  // C, D, A, B in list order; the sheet reads A, B, C, D.
  std::vector<Box> boxes{at(0, 0), at(120, -3), at(0, 200), at(120, 205)};
  EXPECT_EQ(arranged(boxes, 3, kTrue, kTrue, Grouping::Tolerant),
            (std::vector<std::size_t>{2, 3, 0, 1}));
}

TEST(Arrangement, RowToleranceBoundCountsAsInside) {
  // Heights 100 and 80: half the smaller is 40. In one row the left frame comes first; in two
  // rows the higher one does.
  Box left{100, 0, 200, 100};
  // right is 80 high. Its bottom lies 40 above left's, exactly at the bound, so both share a row
  // and x decides.
  Box right{300, 40, 400, 120};
  EXPECT_EQ(arranged({left, right}, 3, kTrue, kTrue, Grouping::Tolerant),
            (std::vector<std::size_t>{0, 1}));
  // A 40.001 difference exceeds the bound, so the frames fall into separate rows and the higher
  // one comes first.
  Box rightHigher{300, 40.001, 400, 120.001};
  EXPECT_EQ(arranged({left, rightHigher}, 3, kTrue, kTrue, Grouping::Tolerant),
            (std::vector<std::size_t>{1, 0}));
  // A 0.001 difference already splits rows under Exact grouping, while Tolerant keeps them in one
  // row.
  Box rightBarelyHigher{300, 0.001, 400, 100};
  EXPECT_EQ(arranged({left, rightBarelyHigher}, 3, kTrue, kTrue, Grouping::Exact),
            (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(arranged({left, rightBarelyHigher}, 3, kTrue, kTrue, Grouping::Tolerant),
            (std::vector<std::size_t>{0, 1}));
}

// Mode 4 reads columns left to right, each from top to bottom: x=0 gives 3 (top) then 1, and x=200
// gives 2 then 0.
TEST(Arrangement, ColumnsTopToBottomThenNextColumn) {
  std::vector<Box> boxes{at(200, 0), at(0, 0), at(200, 200), at(0, 200)};
  EXPECT_EQ(arranged(boxes, 4, kTrue, kTrue, Grouping::Tolerant),
            (std::vector<std::size_t>{3, 1, 2, 0}));
}

TEST(Arrangement, EqualKeysFollowTheLiteralPasses) {
  // Three frames with the same bottom edge: the selection sort's swaps decide the order.
  std::vector<Box> boxes{at(0, 0), at(0, 0), at(0, 0)};
  EXPECT_EQ(arranged(boxes, 2, kTrue, kTrue, Grouping::Exact), (std::vector<std::size_t>{0, 1, 2}));
  // Row pass: k moves within the row, the test is made against the candidate.
  std::vector<Box> row{at(50, 0), at(0, 0), at(50, 0)};
  EXPECT_EQ(arranged(row, 3, kTrue, kTrue, Grouping::Exact), (std::vector<std::size_t>{1, 0, 2}));
}

// One case of GetDwgScale: the paper size, the frame size, the fit flag, and the scale expected.
struct ScaleRow {
  const char* note;
  double paperWidth, paperHeight;
  Long frameWidth, frameHeight;
  VBool fit;
  double expected;
};

// A frame ratio of exactly A4 (21000/29700) or A3 fixes the scale. Any other ratio divides the
// frame width by the short side band of the paper: 20000 / 210 ≈ 95.24. Each call also leaves the
// last error at 0.
TEST(GetDwgScale, RatiosAndPaperBands) {
  const ScaleRow rows[] = {
      {"A4 ratio on a PDF printer's A4: the paper band decides", 209.973327636719, 297.031829833984,
       21000, 29700, kFalse, 100},
      {"A4 ratio on exactly 420 wide paper", 420, 594, 21000, 29700, kFalse, 50},
      {"A3 ratio fixes the scale whatever the paper", 100, 100, 42000, 29700, kFalse, 100},
      {"other ratio on A4 paper", 210, 297, 20000, 30000, kFalse, 20000.0 / 210},
      {"short side 250 keeps 210", 250, 400, 20000, 30000, kFalse, 20000.0 / 210},
      {"short side 300 keeps 297", 300, 400, 20000, 30000, kFalse, 20000.0 / 297},
      {"fit", 210, 297, 0, 0, kTrue, 0},
      {"fit counts only when exactly -1", 210, 297, 20000, 30000, 1, 20000.0 / 210},
  };
  for (const ScaleRow& row : rows) {
    double scale =
        GetDwgScale(row.paperWidth, row.paperHeight, row.frameWidth, row.frameHeight, row.fit);
    EXPECT_NEAR(scale, row.expected, 1e-9) << row.note;
    AnsiText description;
    EXPECT_EQ(VelLastError(description), 0) << row.note;
  }
}

// A 2:3 frame on paper whose short side is 100, or a frame with a zero side, divides by zero. The
// call returns 0 and error 11 with its description.
TEST(GetDwgScale, DivisionByZeroReachesTheCaller) {
  for (auto [paperShort, frameW, frameH] :
       {std::tuple{100.0, 20000, 30000}, std::tuple{210.0, 0, 100}, std::tuple{210.0, 100, 0}}) {
    EXPECT_EQ(GetDwgScale(paperShort, 1000, frameW, frameH, kFalse), 0);
    AnsiText description;
    EXPECT_EQ(VelLastError(description), 11);
    EXPECT_EQ(fromAnsi(description), u"除数为零");
  }
}

// The text is trimmed, then the run of digits is removed from the end when the flag is kTrue, or
// from the start otherwise. " A-12 " keeps "A-", an all-digit text becomes empty, and text without
// digits is unchanged.
TEST(StripNumber, RemovesTheDigitRunAtOneEnd) {
  EXPECT_EQ(stripNumber(u" A-12 ", kTrue), u"A-");
  EXPECT_EQ(stripNumber(u"12AB", kFalse), u"AB");
  EXPECT_EQ(stripNumber(u"2024", kTrue), u"");
  EXPECT_EQ(stripNumber(u"2024", kFalse), u"");
  EXPECT_EQ(stripNumber(u"ABC", kTrue), u"ABC");
  EXPECT_EQ(stripNumber(u"12AB", 1), u"AB");  // only -1 means from the end
}

TEST(Located, FindsTheSchemeByBlockName) {
  // Recording message boxes lets the test check at the end that no lookup showed one.
  auto boxes = std::make_shared<RecordingMessageBox>();
  setMessageBoxBackend(boxes);
  PlotScheme a4, a3;
  a4.BlockName = u"A4b;A4a";
  a3.BlockName = u"A3a;A3b";
  VArray<PlotScheme> schemes(0, {a4, a3});
  // Lookup ignores letter case and splits each scheme's names at ";": "a4a" is in scheme 0 and
  // "A3B" in scheme 1.
  EXPECT_EQ(Located("a4a", schemes), 0);
  EXPECT_EQ(Located("A3B", schemes), 1);
  EXPECT_EQ(Located("A5", schemes), -1);
  schemes[0].BlockName = u"A4b; A4a";
  EXPECT_EQ(Located("A4a", schemes), -1);  // the lookup does not trim
  VArray<PlotScheme> never;
  EXPECT_EQ(Located("A4a", never), -1);
  EXPECT_TRUE(boxes->shown().empty());
}

// The array's first element is a folder and the rest are file names, so a folder alone adds
// nothing. Each file is joined to the folder with "/", unless the folder already ends in one.
TEST(ListHelpers, AddsFilesOnceWhateverTheirLetterCase) {
  auto box = std::make_shared<MemoryListBox>();
  ListBoxRef list = box;
  Variant onlyFolder = Variant::fromTexts({u"/dwg"});
  AddToList(list, onlyFolder);
  EXPECT_TRUE(box->items().empty());

  Variant files = Variant::fromTexts({u"/dwg", u"a.dxf", u"b.dxf", u"a.dxf"});
  AddToList(list, files);
  EXPECT_EQ(box->items(), (std::vector<Text>{u"/dwg/a.dxf", u"/dwg/b.dxf"}));

  // "/DWG/A.DXF" equals "/dwg/a.dxf" when letter case is ignored, so only c.dxf is added.
  Variant again = Variant::fromTexts({u"/DWG/", u"A.DXF", u"c.dxf"});
  AddToList(list, again);
  EXPECT_EQ(box->items().back(), u"/DWG/c.dxf");  // no second separator
  EXPECT_EQ(box->items().size(), 3u);

  EXPECT_EQ(HasItem(list, "/dwg/B.dxf"), kFalse);  // present: false
  auto empty = std::make_shared<MemoryListBox>();
  ListBoxRef emptyList = empty;
  // HasItem gives kTrue for a name not in the list, so an empty list answers kTrue.
  EXPECT_EQ(HasItem(emptyList, "x"), kTrue);

  // A value that is not an array is refused with error 13.
  Variant notAnArray(1.0);
  AddToList(list, notAnArray);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 13);
}

}  // namespace
}  // namespace vel::core
