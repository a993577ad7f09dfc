// The drafting tools through their exports on the real host: drawings made in the test or the
// sample fixtures, answers from input scripts, results read back from the host.
#include <cmath>
#include <map>
#include <vector>

#include "VelCore/drafting_rules.h"
#include "kernel_fixture.h"

namespace vel::testing {
namespace {

using core::AppRef;
using core::DocRef;

class DraftingTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  }

  void open(const std::string& fixture) {
    std::string path = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/" + fixture;
    ASSERT_EQ(OpenAcadDoc(app, doc, path), kTrue);
  }

  std::shared_ptr<acad::AcadText> text(const Text& content, double x, double y) {
    return doc->ModelSpace()->AddText(content, {x, y, 0}, 2.5);
  }
  std::shared_ptr<acad::AcadLine> line(Point3 a, Point3 b) {
    return doc->ModelSpace()->AddLine(a, b);
  }
  static std::array<Point3, 2> box(const core::EntityRef& e) {
    Point3 lo{}, hi{};
    e->GetBoundingBox(lo, hi);
    return {lo, hi};
  }
  Long lastError() {
    AnsiText description;
    return VelLastError(description);
  }

  AppRef app;
  DocRef doc;
};

// --- Align ---------------------------------------------------------------------------------------

TEST_F(DraftingTest, AlignsEdgesWithOffsetsAndCentresWithout) {
  struct Case {
    const char16_t* mode;
    VBool useOffset;
    std::vector<std::array<Point3, 2>> expected;  // boxes of the two lines after
  };
  // Lines (0,0)-(10,5) and (20,10)-(25,30); alignment point (100,50); offsets (2,3).
  const Case cases[] = {
      {u"底对齐", kTrue, {{{{2, 53, 0}, {12, 58, 0}}}, {{{22, 53, 0}, {27, 73, 0}}}}},
      {u"左对齐", kTrue, {{{{102, 3, 0}, {112, 8, 0}}}, {{{102, 13, 0}, {107, 33, 0}}}}},
      {u"右对齐", kFalse, {{{{90, 0, 0}, {100, 5, 0}}}, {{{95, 10, 0}, {100, 30, 0}}}}},
      {u"顶对齐", kTrue, {{{{2, 48, 0}, {12, 53, 0}}}, {{{22, 33, 0}, {27, 53, 0}}}}},
      // The offsets have no effect on the centre modes.
      {u"水平居中", kTrue, {{{{95, 0, 0}, {105, 5, 0}}}, {{{97.5, 10, 0}, {102.5, 30, 0}}}}},
      {u"垂直居中", kTrue, {{{{0, 47.5, 0}, {10, 52.5, 0}}}, {{{20, 40, 0}, {25, 60, 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.mode));
    doc = app->Documents()->Add();
    auto a = line({0, 0, 0}, {10, 5, 0});
    auto b = line({20, 10, 0}, {25, 30, 0});
    answer("select handles " + toUtf8(a->Handle()) + " " + toUtf8(b->Handle()) +
           "\npoint 100,50\n");
    AlignEnt(doc, toAnsi(c.mode), 2, 3, c.useOffset, kTrue);
    EXPECT_EQ(lastError(), 0);
    EXPECT_EQ(box(a), c.expected[0]);
    EXPECT_EQ(box(b), c.expected[1]);
  }
}

TEST_F(DraftingTest, CentreModesTakeTheMidpointOfTwoPointsOrTheFirstAlone) {
  auto a = line({0, 0, 0}, {10, 4, 0});
  answer("select all\npoint 0,0\npoint 10,20\n");
  AlignEnt(doc, toAnsi(u"垂直居中"), 0, 0, kFalse, kFalse);
  EXPECT_EQ(box(a), (std::array<Point3, 2>{{{0, 8, 0}, {10, 12, 0}}}));

  // Only the second point cancelled: the first serves.
  answer("select all\npoint 50,30\ncancel\n");
  AlignEnt(doc, toAnsi(u"水平居中"), 0, 0, kFalse, kFalse);
  EXPECT_EQ(box(a), (std::array<Point3, 2>{{{45, 8, 0}, {55, 12, 0}}}));

  // The first cancelled: no point, nothing moves.
  answer("select all\ncancel\npoint 1,1\n");
  AlignEnt(doc, toAnsi(u"水平居中"), 0, 0, kFalse, kFalse);
  EXPECT_EQ(box(a), (std::array<Point3, 2>{{{45, 8, 0}, {55, 12, 0}}}));
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(DraftingTest, AnUnknownModeIsRefusedBeforeAnythingIsAsked) {
  auto a = line({0, 0, 0}, {10, 4, 0});
  answer("select all\npoint 100,100\n");
  AlignEnt(doc, "left", 0, 0, kFalse, kTrue);
  EXPECT_EQ(box(a), (std::array<Point3, 2>{{{0, 0, 0}, {10, 4, 0}}}));
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"参数输入错误！");
  EXPECT_EQ(boxes->shown()[0].title, u"错误：");
  // The script was not touched: its answers still serve the next tool.
  AlignEnt(doc, toAnsi(u"左对齐"), 0, 0, kFalse, kTrue);
  EXPECT_EQ(box(a)[0][0], 100);
}

// --- Distribute ----------------------------------------------------------------------------------

TEST_F(DraftingTest, DistributesTextsEvenlyAlongTheAxisOnly) {
  std::vector<std::shared_ptr<acad::AcadText>> texts = {text(u"a", 9, 1), text(u"b", 0, 2),
                                                        text(u"c", 30, 3), text(u"d", 7, 4)};
  auto mtext_like = line({5, 5, 0}, {6, 6, 0});  // not a text: left alone by the filter
  answer("select all\n");
  Average(doc, 1);
  EXPECT_EQ(lastError(), 0);
  std::map<Text, Point3> at;
  for (auto& t : texts) at[t->TextString()] = t->InsertionPoint();
  EXPECT_EQ(at[u"b"], (Point3{0, 2, 0}));
  EXPECT_EQ(at[u"d"], (Point3{10, 4, 0}));
  EXPECT_EQ(at[u"a"], (Point3{20, 1, 0}));
  EXPECT_EQ(at[u"c"], (Point3{30, 3, 0}));
  EXPECT_EQ(box(mtext_like)[0], (Point3{5, 5, 0}));
  // The working set keeps the picked texts.
  EXPECT_EQ(doc->SelectionSets()->Item(u"mccad")->Count(), 4);
}

// A point or an offset that would carry an entity beyond the drawing's range refuses the whole
// alignment: not one entity moves.
TEST_F(DraftingTest, AnAlignmentBeyondTheDrawingsRangeMovesNothing) {
  auto near = line({0, 0, 0}, {10, 5, 0});
  auto wide = line({0, 10, 0}, {9e149, 10, 0});
  struct Case {
    const char16_t* mode;
    double dx;
    const char* point;
  };
  const Case cases[] = {
      {u"左对齐", -1e308, "point 0,0\n"},  // the offset itself
      {u"左对齐", 0, "point 2e149,0\n"},   // the long line's right end lands beyond it
      {u"底对齐", 0, "point 0,1e200\n"},   // every line would
  };
  for (const Case& c : cases) {
    answer("select all\n" + std::string(c.point));
    AlignEnt(doc, toAnsi(c.mode), c.dx, 0, kTrue, kTrue);
    EXPECT_EQ(lastError(), err::kOverflow) << c.point;
    EXPECT_EQ(box(near)[0], (Point3{0, 0, 0}));
    EXPECT_EQ(box(wide)[0], (Point3{0, 10, 0}));
  }
}

TEST_F(DraftingTest, DistributingFewerThanTwoTextsMovesNothingAndTellsTheCaller) {
  auto only = text(u"x", 3, 4);
  answer("select all\n");
  Average(doc, 2);
  EXPECT_EQ(lastError(), err::kDivisionByZero);
  AnsiText description;
  VelLastError(description);
  EXPECT_EQ(fromAnsi(description), u"选择的文字少于两个");
  EXPECT_EQ(only->InsertionPoint(), (Point3{3, 4, 0}));
  answer("cancel\n");
  Average(doc, 1);
  EXPECT_EQ(lastError(), err::kSubscript);
  Average(doc, 3);
  EXPECT_EQ(lastError(), err::kInvalidCall);
}

// --- Number --------------------------------------------------------------------------------------

TEST_F(DraftingTest, RenumbersTextsInOrderWithPrefixOrSuffix) {
  struct Case {
    std::vector<const char16_t*> before;
    const char16_t* fixed;
    VBool prefix;
    const char* start;
    std::vector<const char16_t*> after;
  };
  const Case cases[] = {
      {{u"A-12", u"A-3", u"B7"}, u"", kTrue, "integer 1", {u"A-1", u"A-2", u"B3"}},
      {{u"12F", u"3F"}, u"", kFalse, "integer 5", {u"5F", u"6F"}},
      {{u"x", u"y", u"z"}, u"K-", kTrue, "integer 0", {u"K", u"K-1", u"K-2"}},
      {{u"x", u"y", u"z"}, u"K", kTrue, "integer 0", {u"x", u"K1", u"K2"}},
      {{u"x", u"y", u"z"}, u"N", kTrue, "integer -1", {u"N-1", u"y", u"N1"}},
      {{u"x", u"y"}, u"P", kFalse, "integer -1", {u"-1P", u"0P"}},
      // A cancelled start number numbers from 1; a word where a number is asked numbers nothing.
      {{u"x", u"y"}, u"T", kTrue, "cancel", {u"T1", u"T2"}},
      {{u"x", u"y"}, u"T", kTrue, "typed abc", {u"x", u"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.before[0]) + " " + c.start);
    doc = app->Documents()->Add();
    std::vector<std::shared_ptr<acad::AcadText>> texts;
    for (std::size_t i = 0; i < c.before.size(); ++i)
      texts.push_back(text(c.before[i], 100.0 * static_cast<double>(c.before.size() - i), 0));
    answer(std::string("select all\n") + c.start + "\n");
    // Mode 1 with the X flag false: right to left, the order the texts were made in.
    Sort(doc, toAnsi(c.fixed), c.prefix, kTrue, 1, kFalse, kFalse);
    EXPECT_EQ(lastError(), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->TextString(), c.after[i]);
  }
}

TEST_F(DraftingTest, NumberingPassesOverOtherEntitiesAndTakesMultilineTexts) {
  open("frames_r2018_utf8.dxf");  // model space holds frames, lines, texts and multi-line texts
  auto first = text(u"N", -1000, 0);
  auto space = doc->ModelSpace();
  std::vector<core::EntityRef> texts;
  for (Long i = 0; i < space->Count(); ++i) {
    Text name = space->Item(i)->ObjectName();
    if (name == u"AcDbText" || name == u"AcDbMText") texts.push_back(space->Item(i));
  }
  answer("select all\ninteger 1\n");
  Sort(doc, "N", kTrue, kTrue, 1, kTrue, kFalse);  // left to right: the new text first
  EXPECT_EQ(first->TextString(), u"N1");
  std::size_t numbered = 0;
  for (auto& e : texts) {
    Text t = e->ObjectName() == u"AcDbText" ? acad::as<acad::AcadText>(e)->TextString()
                                            : acad::as<acad::AcadMText>(e)->TextString();
    if (t.starts_with(u"N")) ++numbered;
  }
  EXPECT_EQ(numbered, texts.size());  // every text and multi-line text took a number
}

// --- Quantity table ------------------------------------------------------------------------------

class QuantityTest : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    fresh();
  }

  // A new drawing with blocks A (10 × 20) and B (a flat line), three references of A and one of B.
  void fresh() {
    doc = app->Documents()->Add();
    auto a = doc->Blocks()->Add({0, 0, 0}, u"A");
    a->AddLine({0, 0, 0}, {10, 20, 0});
    auto b = doc->Blocks()->Add({0, 0, 0}, u"B");
    b->AddLine({0, 0, 0}, {30, 0, 0});  // no height: centred, never scaled
    for (double x : {0.0, 50.0, 100.0}) doc->ModelSpace()->InsertBlock({x, 0, 0}, u"A", 1, 1, 1, 0);
    doc->ModelSpace()->InsertBlock({150, 0, 0}, u"B", 1, 1, 1, 0);
  }

  // Every entity added after the four references, by kind.
  std::vector<core::EntityRef> added() {
    std::vector<core::EntityRef> out;
    auto space = doc->ModelSpace();
    for (Long i = 4; i < space->Count(); ++i) out.push_back(space->Item(i));
    return out;
  }

  void run(const char* keys = "Name;Quantity;Code", const char* widths = "40;15;25") {
    Integer rowHeight = 8;
    Single textHeight = 3.5f;
    AnsiText rule = "ture";
    GetBlockQuantity(doc, keys, widths, rowHeight, textHeight, rule);
  }
};

TEST_F(QuantityTest, DrawsTheTableOfTheWorkedExampleAtScaleOneAndTwo) {
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    fresh();
    answer("select all\npoint 1000,2000\ninteger " + std::to_string(s) + "\n");
    std::size_t before = static_cast<std::size_t>(doc->ModelSpace()->Count());
    run();
    EXPECT_EQ(lastError(), 0);
    EXPECT_TRUE(boxes->shown().empty());
    auto space = doc->ModelSpace();
    std::vector<core::EntityRef> made;
    for (Long i = static_cast<Long>(before); i < space->Count(); ++i)
      made.push_back(space->Item(i));
    std::vector<std::pair<Point3, Point3>> rules;
    std::vector<std::shared_ptr<acad::AcadText>> texts;
    std::vector<std::shared_ptr<acad::AcadBlockReference>> copies;
    for (auto& e : made) {
      if (auto l = std::dynamic_pointer_cast<acad::AcadLine>(e))
        rules.emplace_back(l->StartPoint(), l->EndPoint());
      else if (auto t = std::dynamic_pointer_cast<acad::AcadText>(e))
        texts.push_back(t);
      else if (auto r = std::dynamic_pointer_cast<acad::AcadBlockReference>(e))
        copies.push_back(r);
    }
    double k = s;
    ASSERT_EQ(rules.size(), 3u);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(rules[static_cast<std::size_t>(r)].first, (Point3{1000, 2000 + k * 8 * r, 0}));
      EXPECT_EQ(rules[static_cast<std::size_t>(r)].second,
                (Point3{1000 + k * 80, 2000 + k * 8 * r, 0}));
    }
    ASSERT_EQ(texts.size(), 4u);  // A, 3, B, 1
    EXPECT_EQ(texts[0]->TextString(), u"A");
    EXPECT_EQ(texts[0]->InsertionPoint(), (Point3{1000 + k * 2, 2000 + k * 2.25, 0}));
    EXPECT_EQ(texts[0]->Height(), k * 3.5);
    EXPECT_DOUBLE_EQ(texts[0]->ScaleFactor(), 0.85);
    EXPECT_EQ(texts[1]->TextString(), u"3");
    EXPECT_EQ(texts[1]->Alignment(), 4);
    EXPECT_EQ(texts[1]->TextAlignmentPoint(), (Point3{1000 + k * 47.5, 2000 + k * 4, 0}));
    EXPECT_EQ(texts[1]->Height(), k * 3.5);
    EXPECT_EQ(texts[2]->TextString(), u"B");
    EXPECT_EQ(texts[3]->TextString(), u"1");
    EXPECT_EQ(texts[3]->TextAlignmentPoint(), (Point3{1000 + k * 47.5, 2000 + k * 12, 0}));
    ASSERT_EQ(copies.size(), 2u);
    auto [lo, hi] = box(copies[0]);
    EXPECT_NEAR(hi[1] - lo[1], k * 5, 1e-9);
    EXPECT_NEAR((lo[0] + hi[0]) / 2, 1000 + k * 67.5, 1e-9);
    EXPECT_NEAR((lo[1] + hi[1]) / 2, 2000 + k * 4, 1e-9);
    auto [blo, bhi] = box(copies[1]);
    EXPECT_NEAR(bhi[0] - blo[0], 30, 1e-9);  // zero height: not scaled
    EXPECT_NEAR((blo[0] + bhi[0]) / 2, 1000 + k * 67.5, 1e-9);
    EXPECT_NEAR(blo[1], 2000 + k * 12, 1e-9);
  }
}

TEST_F(QuantityTest, AnUnknownKeyKeepsItsColumnAndAFailureWhileDrawingIsShown) {
  answer("select all\npoint 0,0\ninteger 1\n");
  run("Name;Note;Quantity", "40;20;15");
  auto made = added();
  std::vector<std::shared_ptr<acad::AcadText>> texts;
  for (auto& e : made)
    if (auto t = std::dynamic_pointer_cast<acad::AcadText>(e)) texts.push_back(t);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1]->TextAlignmentPoint(), (Point3{67.5, 4, 0}));
  fresh();

  // Fewer widths than keys: the first row's missing width ends the table with its description.
  answer("select all\npoint 0,0\ninteger 1\n");
  run("Name;Quantity;Code", "40;15");
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"下标越界");
  EXPECT_EQ(lastError(), 0);  // shown, not handed to the caller
}

TEST_F(QuantityTest, ANegativeScaleIsAskedAgainAndACancelThenDrawsNothing) {
  answer("select all\npoint 0,0\ninteger -2\ninteger 0\n");
  run();
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"输入数值为无效数值，请重新输入比例(一个大于0的整数)！");
  EXPECT_EQ(boxes->shown()[0].style & mb::kCritical, mb::kCritical);
  EXPECT_EQ(added().size(), 3u + 4u + 2u);  // 0 gives scale 1: the whole table
  fresh();

  boxes->clear();
  answer("select all\npoint 0,0\ninteger -2\ncancel\n");
  run();
  EXPECT_EQ(boxes->shown().size(), 1u);
  EXPECT_TRUE(added().empty());
}

// A scale of the wrong type is no scale: nothing is drawn, where a cancel would draw at 1. A base
// point whose table would reach beyond the drawing's range shows why and draws nothing.
TEST_F(QuantityTest, AScaleOfTheWrongTypeOrATableBeyondTheRangeDrawsNothing) {
  for (const char* answers :
       {"select all\npoint 0,0\ntyped abc\n", "select all\npoint 0,0\ninteger 40000\n",
        "select all\npoint 2e150,0\ninteger 1\n"}) {
    SCOPED_TRACE(answers);
    boxes->clear();
    answer(answers);
    run();
    EXPECT_TRUE(added().empty());
    EXPECT_EQ(lastError(), 0);
  }
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_NE(boxes->shown()[0].prompt.find(u"溢出"), Text::npos);
}

TEST_F(DraftingTest, DynamicBlocksCountUnderTheirEffectiveName) {
  open("frames_r2018_utf8.dxf");  // one anonymous reference standing for A3b
  auto plain = doc->ModelSpace()->InsertBlock({0, 5000, 0}, u"A3b", 1, 1, 1, 0);
  std::string anonymous;
  auto space = doc->ModelSpace();
  for (Long i = 0; i < space->Count(); ++i)
    if (auto r = std::dynamic_pointer_cast<acad::AcadBlockReference>(space->Item(i));
        r && r->Name().starts_with(u"*U"))
      anonymous = toUtf8(r->Handle());
  ASSERT_FALSE(anonymous.empty());
  answer("select handles " + anonymous + " " + toUtf8(plain->Handle()) +
         "\npoint 0,-5000\ninteger 1\n");
  Integer rowHeight = 8;
  Single textHeight = 3.5f;
  AnsiText rule;
  GetBlockQuantity(doc, "Name;Quantity", "40;15", rowHeight, textHeight, rule);
  std::vector<Text> texts;
  for (Long i = 0; i < space->Count(); ++i)
    if (auto t = std::dynamic_pointer_cast<acad::AcadText>(space->Item(i));
        t && t->InsertionPoint()[1] < -4000)
      texts.push_back(t->TextString());
  EXPECT_EQ(texts, (std::vector<Text>{u"A3b", u"2"}));
}

}  // namespace
}  // namespace vel::testing

namespace vel::testing {
namespace {

TEST_F(DraftingTest, EveryToolOnADocumentNeverSetFailsUnderItsPolicy) {
  DocRef none;
  AlignEnt(none, toAnsi(u"左对齐"), 0, 0, kFalse, kTrue);
  EXPECT_EQ(lastError(), err::kObjectNotSet);
  Average(none, 1);
  EXPECT_EQ(lastError(), err::kSubscript);
  Sort(none, "", kTrue, kTrue, 1, kTrue, kTrue);
  EXPECT_EQ(lastError(), 0);
  Integer rowHeight = 8;
  Single textHeight = 3.5f;
  AnsiText rule;
  GetBlockQuantity(none, "Name", "40", rowHeight, textHeight, rule);
  EXPECT_EQ(lastError(), 0);
  std::string profile = write("p.ini", "[Attribute]\nmarks=A\n");
  FrameTidy(none, profile, "", "", "", 3, kTrue, kTrue, kTrue);
  EXPECT_EQ(lastError(), err::kSubscript);
}

// The profile's numbers as the runtime's Val reads them, and the table's widths as CInt does.
TEST(DraftingRules, NumbersReadAsTheRuntimeReadsThem) {
  const std::pair<const char16_t*, double> leading[] = {
      {u"3.5", 3.5}, {u" 2e1x", 20}, {u"0.85abc", 0.85}, {u"abc", 0},   {u"", 0},
      {u"-1", -1},   {u".", 0},      {u"inf", 0},        {u"1e999", 0},
  };
  for (const auto& [text, value] : leading) EXPECT_EQ(core::leadingNumber(text), value);
  EXPECT_EQ(core::wholeNumber(u" 40 "), 40);
  EXPECT_EQ(core::wholeNumber(u"2.5"), 2);  // half to even
  EXPECT_EQ(core::wholeNumber(u"3.5"), 4);
  for (const char16_t* bad : {u"", u"x", u"0x10", u"1,5"})
    EXPECT_THROW(core::wholeNumber(bad), Failure) << toUtf8(bad);
  EXPECT_THROW(core::wholeNumber(u"40000"), Failure);
}

}  // namespace
}  // namespace vel::testing
