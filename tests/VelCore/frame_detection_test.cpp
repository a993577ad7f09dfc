// Frame detection and arrangement through the exports, on drawings built in the real host.
#include "kernel_fixture.h"

namespace vel::testing {
namespace {

using core::EntityRef;

// Name of a frame block plus the insertion point of one reference to it; z is always 0.
struct FramePlace {
  Text block;
  double x, y;
};

// Each test starts with the host's application and document bound by GetAcadApp, and an empty list
// of defined block names.
class FrameDetectionTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    // GetAcadApp fills both app and doc. Every helper below draws into doc, so a failure here must
    // stop the test.
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  }

  // A frame block is a 100 × 70 rectangle; each reference is inserted unscaled.
  void defineFrame(const Text& name) {
    auto block = doc->Blocks()->Add({0, 0, 0}, name);
    // The block's base point is its lower-left corner, so a reference inserted at (x, y) spans
    // x..x+100 and y..y+70.
    block->AddLine({0, 0, 0}, {100, 0, 0});
    block->AddLine({100, 0, 0}, {100, 70, 0});
    block->AddLine({100, 70, 0}, {0, 70, 0});
    block->AddLine({0, 70, 0}, {0, 0, 0});
  }

  // Returns the handles in input order, so tests refer to frames by their position in the list
  // passed in.
  std::vector<Text> place(const std::vector<FramePlace>& frames) {
    std::vector<Text> handles;
    for (const FramePlace& f : frames) {
      bool known = false;
      // A name already in defined is not added as a block again. For {A4a, A4b, A4a}, only A4a and
      // A4b are defined; the second A4a is only inserted.
      for (const Text& d : defined) known = known || d == f.block;
      if (!known) {
        defineFrame(f.block);
        defined.push_back(f.block);
      }
      // The scale factors 1, 1, 1 and rotation 0 keep every frame at exactly 100 × 70.
      handles.push_back(
          doc->ModelSpace()->InsertBlock({f.x, f.y, 0}, f.block, 1, 1, 1, 0)->Handle());
    }
    return handles;
  }

  // blocks is the scheme's semicolon-separated list of frame block names; inUse becomes kTrue or
  // kFalse.
  static PlotScheme scheme(const char16_t* name, const char16_t* blocks, bool inUse) {
    PlotScheme s;
    s.ProjectName = name;
    s.BlockName = blocks;
    s.IsUse = inUse ? kTrue : kFalse;
    return s;
  }

  // Detected frames start at index 1, and index 0 is not written (see the test below), so only
  // 1..n are read.
  std::vector<Text> handlesOf(VArray<EntityRef>& frames, Long n) {
    std::vector<Text> handles;
    for (Long i = 1; i <= n; ++i) handles.push_back(frames[i]->Handle());
    return handles;
  }

  // The default arrangement text "0;0;3" sets both flags and asks for mode 3, the row-by-row order
  // described in the first test.
  Long detect(VArray<EntityRef>& frames, std::vector<PlotScheme> schemes,
              const char* arrange = "0;0;3") {
    // The schemes go into a list with lower bound 0, which is what GetDrawBoxs and Located index
    // from.
    VArray<PlotScheme> list(0, std::move(schemes));
    PlotOptions options;
    options.ArrangeText = arrange;
    return GetDrawBoxs(doc, frames, list, options);
  }

  core::AppRef app;
  core::DocRef doc;
  // The fixture is created fresh for each test, so this list starts empty every time.
  std::vector<Text> defined;
};

// Placed: h0 A4a (120,0), h1 A4b (0,0), h2 A3a (240,0), h3 A4a (120,100), h4 A4b (0,103). The A3
// scheme is off, so h2 drops out. Bottoms 100 and 103 form the upper row, giving h4, h3, then h1,
// h0.
TEST_F(FrameDetectionTest, OnlyFramesOfSchemesInUseAreFoundInSheetOrder) {
  // Two rows: the upper row is read first, each row left to right.
  auto h = place(
      {{u"A4a", 120, 0}, {u"A4b", 0, 0}, {u"A3a", 240, 0}, {u"A4a", 120, 100}, {u"A4b", 0, 103}});
  VArray<EntityRef> frames;
  Long n = detect(frames, {scheme(u"A4", u"A4b;A4a", true), scheme(u"A3", u"A3a;A3b", false)});
  ASSERT_EQ(n, 4);
  EXPECT_EQ(frames.ubound(), 4);
  EXPECT_EQ(handlesOf(frames, n), (std::vector<Text>{h[4], h[3], h[1], h[0]}));
  // The detection's temporary selection set is gone afterwards, so looking it up throws.
  EXPECT_THROW(doc->SelectionSets()->Item(u"DrawBox"), Failure);  // deleted at the end

  VArray<EntityRef> all;
  // Both schemes are on, but the A4 scheme now names only A4a: h0, h3 and h2 count, and the two
  // A4b frames do not.
  EXPECT_EQ(detect(all, {scheme(u"A4", u"A4a", true), scheme(u"A3", u"A3a;A3b", true)}), 3);
}

// The list is pre-sized to 0..9. Detection shrinks the upper bound to the count and keeps whatever
// was at index 0.
TEST_F(FrameDetectionTest, ListEndsAtTheLastFrameAndIndexZeroIsLeftAlone) {
  auto h = place({{u"A4a", 0, 0}, {u"A4a", 120, 0}, {u"A4a", 240, 0}});
  VArray<EntityRef> frames;
  frames.redim(0, 9);
  frames[0] = doc->ModelSpace()->Item(0);
  EntityRef sentinel = frames[0];
  ASSERT_EQ(detect(frames, {scheme(u"A4", u"A4a", true)}), 3);
  EXPECT_EQ(frames.ubound(), 3);
  EXPECT_EQ(frames[0], sentinel);
}

// A scheme that is not in use gives 0 and leaves frames unsized. A scheme list sized 0..-1 returns
// -1. A list never sized returns 0 and leaves error 9.
TEST_F(FrameDetectionTest, NothingInUseOrAnEmptyListFindsNothing) {
  place({{u"A4a", 0, 0}});
  VArray<EntityRef> frames;
  EXPECT_EQ(detect(frames, {scheme(u"A4", u"A4a", false)}), 0);
  EXPECT_FALSE(frames.isSized());
  VArray<PlotScheme> empty;
  empty.redim(0, -1);
  PlotOptions options;
  EXPECT_EQ(GetDrawBoxs(doc, frames, empty, options), -1);
  VArray<PlotScheme> never;
  EXPECT_EQ(GetDrawBoxs(doc, frames, never, options), 0);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 9);  // a list never given a size goes to the caller
}

// The scheme text carries spaces around its names. Selection trims them, so A4a is found. The
// model-space walk compares the text as given and finds nothing.
TEST_F(FrameDetectionTest, SelectionTrimsNamesAndTheModelSpaceWalkDoesNot) {
  auto h = place({{u"A4a", 0, 0}, {u"A#1", 120, 0}});
  VArray<EntityRef> frames;
  EXPECT_EQ(detect(frames, {scheme(u"A4", u" A4a ; A4b", true)}), 1);

  VArray<EntityRef> walked;
  EXPECT_EQ(GetObjBlockList(doc, walked, " A4a ; A4b"), 0);
  // "#" is a wildcard for the selection, so only the literal walk finds the frame A#1.
  VArray<EntityRef> fallback;
  // Only h[1], the A#1 frame, is found, and it comes from the literal walk.
  ASSERT_EQ(detect(fallback, {scheme(u"F", u"A#1", true)}), 1);
  EXPECT_EQ(fallback[1]->Handle(), h[1]);
}

// A frame inserted from a dynamic block references an anonymous block, which names the frame
// block only through its record's extended data: it is found by that effective name, beside the
// frames found by name, and nothing of the search stays behind.
TEST_F(FrameDetectionTest, FramesOfDynamicBlocksAreFoundByTheirEffectiveName) {
  // This replaces the document bound in SetUp with the fixture drawing holding the dynamic frame.
  ASSERT_EQ(
      OpenAcadDoc(app, doc, std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/dynamic_frame.dxf"),
      kTrue);
  Text named = doc->ModelSpace()->InsertBlock({500, 0, 0}, u"A3b", 1, 1, 1, 0)->Handle();
  VArray<EntityRef> frames;
  // Both names come from one scheme: the dynamic frame matches through its effective name, the new
  // reference through its own name.
  ASSERT_EQ(detect(frames, {scheme(u"A3", u"A3a; A3b", true)}), 2);
  auto dynamic = acad::as<acad::AcadBlockReference>(frames[1]);
  EXPECT_EQ(dynamic->Name().substr(0, 2), u"*U");
  EXPECT_EQ(dynamic->EffectiveName(), u"A3b");
  EXPECT_EQ(frames[2]->Handle(), named);
  // No selection set is left behind after the search.
  EXPECT_EQ(doc->SelectionSets()->Count(), 0);

  VArray<EntityRef> none;
  // The fixture defines no A4a frame, so nothing matches.
  EXPECT_EQ(detect(none, {scheme(u"A4", u"A4a", true)}), 0);
}

// Each text is rejected: a missing mode, a non-numeric mode, and mode 5. Each brings exactly one
// error box, yet both frames are still listed.
TEST_F(FrameDetectionTest, BadArrangementTextStillListsEveryFrameFound) {
  auto h = place({{u"A4a", 120, 0}, {u"A4a", 0, 0}});
  for (const char* text : {"0;0", "0;0;x", "0;0;5"}) {
    // Clearing before each pass lets every pass count its own box.
    boxes->clear();
    VArray<EntityRef> frames;
    ASSERT_EQ(detect(frames, {scheme(u"A4", u"A4a", true)}, text), 2) << text;
    ASSERT_EQ(frames.ubound(), 2) << text;
    EXPECT_TRUE(frames[1] && frames[2]) << text;
    ASSERT_EQ(boxes->shown().size(), 1u) << text;
    EXPECT_EQ(boxes->shown()[0].prompt, u"参数输入错误！");
    EXPECT_EQ(boxes->shown()[0].title, u"错误：");
  }
}

// Placed at x = 240, 0, 120. With the second argument kFalse, the list is copied in selection
// order, h0, h1, h2, with no sorting.
TEST_F(FrameDetectionTest, ArrangementCopiesTheSelectionAndOrdersOnlyWhenAsked) {
  auto h = place({{u"A4a", 240, 0}, {u"A4a", 0, 0}, {u"A4a", 120, 0}});
  auto set = doc->SelectionSets()->Add(u"mine");
  set->Select(5, std::nullopt, std::nullopt, Variant(), Variant());
  VArray<EntityRef> items;
  Arrangement(items, kFalse, 1, kTrue, kTrue, set, kTrue);
  EXPECT_EQ(handlesOf(items, 3), (std::vector<Text>{h[0], h[1], h[2]}));
  core::SelectionSetRef none;
  // With no selection given and ordering asked, the items already in the list are sorted by mode
  // 1, left edge ascending: h1 (0), h2 (120), h0 (240).
  Arrangement(items, kTrue, 1, kTrue, kTrue, none, kTrue);
  EXPECT_EQ(handlesOf(items, 3), (std::vector<Text>{h[1], h[2], h[0]}));

  VArray<EntityRef> untouched;
  // Mode 5 is refused with one message box, and the list stays unsized.
  Arrangement(untouched, kTrue, 5, kTrue, kTrue, set, kTrue);
  EXPECT_FALSE(untouched.isSized());
  EXPECT_EQ(boxes->shown().size(), 1u);
}

// The first pick, h0, h1 and h2, adds B1 once to the existing A4a. The second pick starts from
// empty text and yields A3. The third prompt is cancelled.
TEST_F(FrameDetectionTest, PickedBlockNamesExtendTheListOnce) {
  auto h = place({{u"A4a", 0, 0}, {u"B1", 120, 0}, {u"B1", 240, 0}, {u"A3", 360, 0}});
  answer("select handles " + toUtf8(h[0]) + " " + toUtf8(h[1]) + " " + toUtf8(h[2]) + "\n" +
         "select handles " + toUtf8(h[3]) + "\ncancel\n");
  EXPECT_EQ(GetBlockName(doc, "A4a"), "A4a;B1");
  EXPECT_EQ(GetBlockName(doc, ""), "A3");
  EXPECT_EQ(GetBlockName(doc, " A4a "), " A4a ");  // a cancelled selection keeps the text
}

}  // namespace
}  // namespace vel::testing
