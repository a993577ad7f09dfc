/*
 * Drives the automation objects end to end as a script would: with an in-memory desktop and a
 * queued input source answering every prompt, tests open or add documents and work with their
 * entities, blocks, selection sets, prompts and layouts through the application object. SetUp
 * registers the class and creates the one running application; TearDown quits it, ignoring a
 * failure, clears the input source and removes the scratch folder. sampleDrawing fixes model
 * space's order (line, circle, text, title-block reference, anonymous reference), which tests
 * index by position. Failures are checked by number through failureOf.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "failure_of.h"
#include "host/automation/host_state.h"
#include "host_fixture.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;
using testing::add;
using testing::addBlock;
using testing::attdef;

// Answers from a queue; an empty queue cancels.
class QueuedInput : public InputSource {
 public:
  // One answer per prompt, taken front first; a nullopt in points or integers cancels that prompt,
  // just as an empty deque does.
  std::deque<std::optional<Point3>> points;
  std::deque<std::optional<long long>> integers;
  std::deque<PickAnswer> picks;
  std::deque<SelectionAnswer> selections;

  std::optional<Point3> getPoint(const Text&) override { return take(points, std::nullopt); }
  std::optional<long long> getInteger(const Text&) override { return take(integers, std::nullopt); }
  PickAnswer pickEntity(const Text&) override { return take(picks, PickAnswer{}); }
  SelectionAnswer selectOnScreen(const Text&) override {
    return take(selections, SelectionAnswer{});
  }
  // Keeps every message shown so the integer prompt test can count and read them.
  void showMessage(const Text& message) override { messages.push_back(message); }
  std::vector<Text> messages;

 private:
  template <class T, class D>
  static T take(std::deque<T>& q, D fallback) {
    // The fallback is converted to the answer type: nullopt to an empty optional, a default answer
    // to itself.
    if (q.empty()) return T(fallback);
    // Copied before pop_front, since a reference to the front would dangle once it is removed.
    T v = q.front();
    q.pop_front();
    return v;
  }
};

using ::vel::testing::failureOf;

bool mentions(const Failure& f, const Text& part) {
  return f.description().find(part) != Text::npos;
}

// A drawing with a title block (two attribute definitions), a dynamic block's anonymous copy,
// and model space holding a line, a circle, a text and a reference to each block.
Drawing sampleDrawing() {
  Drawing d = makeEmptyDrawing();
  Layer frames;
  frames.name = "图框";
  // The layer used by the title-block reference below.
  d.layers.push_back(frames);
  BlockPtr tk = addBlock(d, "TK-A3");
  add(d, tk, Line{{0, 0, 0}, {420, 297, 0}});
  add(d, tk, attdef("NO", "01", {400, 10, 0}));
  add(d, tk, attdef("NAME", "平面图", {300, 10, 0}));
  // An anonymous block whose EffectiveName reports DOOR instead of its own name.
  BlockPtr anon = addBlock(d, "*U7");
  anon->effectiveName = "DOOR";
  add(d, anon, Circle{{0, 0, 0}, 1});
  BlockPtr ms = modelSpace(d);
  add(d, ms, Line{{0, 0, 0}, {10, 10, 0}});  // 0
  add(d, ms, Circle{{50, 50, 0}, 5});        // 1
  SingleText t;
  t.text = "标题";
  t.insert = {100, 0, 0};
  t.height = 5;
  add(d, ms, t);  // 2
  Insert frame;
  frame.name = "TK-A3";
  // Placed at x 1000, so the reference's own NO attribute sits at 1400 rather than the
  // definition's 400.
  frame.insert = {1000, 0, 0};
  EntityPtr f = add(d, ms, frame, "图框");  // 3
  Attrib no;
  no.tag = "NO";
  no.text = "07";
  no.insert = {1400, 10, 0};
  // The reference's attribute holds 07, not the definition's default 01, and has no handle of its
  // own.
  std::get<Insert>(f->data).attributes.push_back(testing::entity(no));
  Insert door;
  door.name = "*U7";
  door.insert = {200, 200, 0};
  add(d, ms, door);  // 4
  return d;
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    // The desktop and the automation class must exist before createObject, and the input source
    // before any prompt.
    setDesktopWindows(makeInMemoryDesktop());
    registerAutomationClass();
    input = std::make_shared<QueuedInput>();
    setInputSource(input);
    app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
    folder = vel::testing::makeScratchFolder("velhost");
  }
  void TearDown() override {
    try {
      // Swallowing a failure here lets the rest of the cleanup still run.
      app->Quit();
    } catch (const Failure&) {
    }
    setInputSource(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Opens the sample drawing as Documents.Open opens what it read from "sample.dxf".
  std::shared_ptr<AcadDocument> openSample() {
    // Hands an already built drawing to the application under this file name and folder, without
    // reading a file.
    return openDrawing(app, sampleDrawing(), u"sample.dxf", folder.string());
  }

  std::shared_ptr<QueuedInput> input;
  std::shared_ptr<AcadApplication> app;
  std::filesystem::path folder;
};

TEST_F(Host, OneRunningInstanceUntilQuit) {
  // A second createObject returns the running instance, and getObject finds it regardless of the
  // name's case.
  EXPECT_EQ(createObject(u"AutoCAD.Application"), app);
  EXPECT_EQ(getObject(u"autocad.application"), app);
  auto doc = app->Documents()->Add();
  auto ms = doc->ModelSpace();
  auto line = ms->AddLine({0, 0, 0}, {1, 1, 0});
  auto set = doc->SelectionSets()->Add(u"S");
  auto layout = doc->ActiveLayout();
  app->Quit();

  const std::vector<std::pair<const char*, std::function<void()>>> stale = {
      {"application", [&] { app->Caption(); }}, {"document", [&] { doc->Name(); }},
      {"model space", [&] { ms->Count(); }},    {"entity", [&] { line->Handle(); }},
      {"selection set", [&] { set->Count(); }}, {"layout", [&] { layout->PlotRotation(); }},
  };
  // After Quit every object obtained through the old application fails with server unavailable.
  for (const auto& [what, call] : stale) {
    EXPECT_EQ(failureOf(call).number(), err::kServerUnavailable) << what;
  }
  // With nothing running getObject fails, while createObject starts a fresh instance with no
  // documents.
  EXPECT_EQ(failureOf([] { getObject(u"AutoCAD.Application"); }).number(),
            err::kCannotCreateObject);
  auto fresh = as<AcadApplication>(createObject(u"AutoCAD.Application"));
  EXPECT_NE(fresh, app);
  EXPECT_EQ(fresh->Documents()->Count(), 0);
  // TearDown then quits the fresh instance.
  app = fresh;
}

TEST_F(Host, DocumentsAddCloseAndCaption) {
  auto docs = app->Documents();
  auto first = docs->Add();
  auto second = docs->Add();
  // New documents are numbered in creation order and have an empty path until saved.
  EXPECT_EQ(first->Name(), u"Drawing1.dwg");
  EXPECT_EQ(second->Name(), u"Drawing2.dwg");
  EXPECT_EQ(first->Path(), u"");
  // The last added document becomes active and its name goes into the caption.
  EXPECT_EQ(app->ActiveDocument()->Name(), u"Drawing2.dwg");
  EXPECT_EQ(app->Caption(), u"Velora CAD - [Drawing2.dwg]");

  app->SetActiveDocument(first);
  EXPECT_EQ(app->Caption(), u"Velora CAD - [Drawing1.dwg]");
  activateWindowByTitle(app->Caption());
  EXPECT_EQ(desktopWindows()->text(desktopWindows()->activeWindow()), app->Caption());

  // Closing the active document leaves the remaining one active.
  first->Close(kFalse);
  EXPECT_EQ(docs->Count(), 1);
  EXPECT_EQ(app->ActiveDocument()->Name(), u"Drawing2.dwg");
  // A closed document's calls, including a second Close, fail as disconnected.
  EXPECT_EQ(failureOf([&] { first->ModelSpace(); }).number(), herr::kDisconnected);
  EXPECT_EQ(failureOf([&] { first->Close(kFalse); }).number(), herr::kDisconnected);
}

TEST_F(Host, OpenRefusesMissingFilesAndNonDrawingsByName) {
  // A non-ASCII name under the scratch folder; the failure must quote the full path.
  Text missing = fromUtf8((folder / "无此文件.dxf").string());
  Failure notFound = failureOf([&] { app->Documents()->Open(missing); });
  EXPECT_EQ(notFound.number(), herr::kFileNotFoundHost);
  EXPECT_TRUE(mentions(notFound, missing));

  auto notes = folder / "notes.txt";
  std::ofstream(notes) << "just some words\n";
  Failure notDrawing = failureOf([&] { app->Documents()->Open(fromUtf8(notes.string())); });
  EXPECT_EQ(notDrawing.number(), herr::kNotADrawing);
  EXPECT_TRUE(mentions(notDrawing, u"notes.txt"));
  // Neither failed open leaves a document behind.
  EXPECT_EQ(app->Documents()->Count(), 0);
}

// Drawings are written as DXF only: never under a DWG name, so a drawing read from DWG is not
// saved over itself.
TEST_F(Host, DrawingsAreNeverSavedUnderADwgName) {
  auto doc = openDrawing(app, sampleDrawing(), u"plan.dwg", folder.string());
  for (const auto& save : std::vector<std::function<void()>>{
           [&] { doc->Save(); }, [&] { doc->SaveAs(fromUtf8((folder / "copy.DWG").string())); }}) {
    Failure refused = failureOf(save);
    EXPECT_EQ(refused.number(), herr::kInvalidInput);
    EXPECT_NE(refused.description().find(u"DXF"), Text::npos) << toUtf8(refused.description());
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "plan.dwg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "copy.DWG"));

  // SaveAs under a DXF name renames the document, so the later Save writes plan.dxf.
  doc->SaveAs(fromUtf8((folder / "plan.dxf").string()));
  EXPECT_EQ(doc->Name(), u"plan.dxf");
  doc->Save();
  EXPECT_TRUE(std::filesystem::exists(folder / "plan.dxf"));
}

TEST_F(Host, OpenedDocumentShowsItsEntitiesAndBlocks) {
  auto doc = openSample();
  EXPECT_EQ(doc->Name(), u"sample.dxf");
  EXPECT_EQ(doc->Path(), fromUtf8(folder.string()));
  auto ms = doc->ModelSpace();
  ASSERT_EQ(ms->Count(), 5);
  const Text names[] = {u"AcDbLine", u"AcDbCircle", u"AcDbText", u"AcDbBlockReference",
                        u"AcDbBlockReference"};
  // ObjectName follows the entity types in sampleDrawing's order.
  for (Long i = 0; i < 5; ++i) EXPECT_EQ(ms->Item(i)->ObjectName(), names[i]);

  auto frame = as<AcadBlockReference>(ms->Item(3));
  EXPECT_EQ(frame->Layer(), u"图框");
  EXPECT_EQ(frame->HasAttributes(), kTrue);
  auto attributes = frame->GetAttributes();
  ASSERT_EQ(attributes.size(), 1u);
  // Read from the reference's own attribute list: tag NO with its value 07.
  EXPECT_EQ(attributes[0]->TagString() + u"：" + attributes[0]->TextString(), u"NO：07");
  auto door = as<AcadBlockReference>(ms->Item(4));
  EXPECT_EQ(door->Name(), u"*U7");
  EXPECT_EQ(door->EffectiveName(), u"DOOR");
  EXPECT_EQ(frame->EffectiveName(), u"TK-A3");
  // Taking an entity as the wrong interface fails as not supported.
  EXPECT_EQ(failureOf([&] { as<AcadText>(ms->Item(0)); }).number(), err::kNotSupported);

  std::vector<Text> userBlocks;
  auto blocks = doc->Blocks();
  // Layout blocks are skipped; user blocks come back in creation order.
  for (Long i = 0; i < blocks->Count(); ++i)
    if (!blocks->Item(i)->IsLayout()) userBlocks.push_back(blocks->Item(i)->Name());
  EXPECT_EQ(userBlocks, (std::vector<Text>{u"TK-A3", u"*U7"}));
  EXPECT_EQ(failureOf([&] { blocks->Item(u"NOPE"); }).number(), herr::kKeyNotFound);
  // Block names are compared regardless of case, so tk-a3 collides with TK-A3.
  EXPECT_EQ(failureOf([&] { blocks->Add({0, 0, 0}, u"tk-a3"); }).number(), herr::kDuplicateKey);
}

TEST_F(Host, ADocumentTellsWhatTheReaderRepaired) {
  // The sample drawing needed no repair.
  EXPECT_TRUE(drawingWarnings(openSample()).empty());

  auto path = folder / "stale.dxf";
  // The file's seed is 10 but its line already uses 2F, so the reader warns and new handles start
  // at 30, which the warning quotes.
  std::ofstream(path) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n10\n"
                         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n2F\n8\n0\n0\nENDSEC\n"
                         "0\nEOF\n";
  auto doc = app->Documents()->Open(fromUtf8(path.string()));
  auto warnings = drawingWarnings(doc);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(u"新句柄从 30 开始"), Text::npos) << toUtf8(warnings[0]);
  // A null document has no warnings.
  EXPECT_TRUE(drawingWarnings(nullptr).empty());
}

TEST_F(Host, AddedEntitiesGetFreshHandlesAndAttributes) {
  auto doc = openSample();
  auto ms = doc->ModelSpace();
  auto text = ms->AddText(u"NO.1", {5, 5, 0}, 2.5);
  auto line = ms->AddLine({0, 0, 0}, {3, 4, 0});
  EXPECT_NE(text->Handle(), line->Handle());
  // The new line's handle differs from all five existing entities' handles.
  for (Long i = 0; i < 5; ++i) EXPECT_NE(ms->Item(i)->Handle(), line->Handle());
  EXPECT_EQ(text->TextString(), u"NO.1");

  text->SetAlignment(10);  // middle center: the alignment point starts at the insertion point
  EXPECT_EQ(text->TextAlignmentPoint(), (Point3{5, 5, 0}));
  // An alignment value of 15 is refused as invalid input.
  EXPECT_EQ(failureOf([&] { text->SetAlignment(15); }).number(), herr::kInvalidInput);

  // At (100, 0) with scale 2 about the block's base (0, 0), the NO definition at (400, 10) lands
  // at 100 + 2x400 = 900 and 0 + 2x10 = 20, and its height 2.5 becomes 5.
  auto ref = ms->InsertBlock({100, 0, 0}, u"TK-A3", 2, 2, 1, 0);
  auto attributes = ref->GetAttributes();
  // One attribute per definition, in definition order, holding the definitions' default values.
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0]->TagString(), u"NO");
  EXPECT_EQ(attributes[0]->TextString(), u"01");
  EXPECT_EQ(attributes[1]->TextString(), u"平面图");
  EXPECT_EQ(attributes[0]->InsertionPoint(), (Point3{900, 20, 0}));
  EXPECT_EQ(attributes[0]->Height(), 5);
  EXPECT_EQ(failureOf([&] { ms->InsertBlock({}, u"NOPE", 1, 1, 1, 0); }).number(),
            herr::kKeyNotFound);
}

TEST_F(Host, MoveScaleAndDelete) {
  auto doc = app->Documents()->Add();
  auto ms = doc->ModelSpace();
  auto line = ms->AddLine({0, 0, 0}, {2, 0, 0});
  line->Move({0, 0, 0}, {1, 1, 0});
  line->ScaleEntity({1, 1, 0}, 3);
  // Moved by (1, 1) the line runs (1, 1) to (3, 1); scaled 3 about (1, 1) the end becomes (1 +
  // 3x2, 1) = (7, 1).
  EXPECT_EQ(as<AcadLine>(line)->EndPoint(), (Point3{7, 1, 0}));
  Point3 lo, hi;
  line->GetBoundingBox(lo, hi);
  EXPECT_EQ(lo, (Point3{1, 1, 0}));
  // A zero scale factor is refused.
  EXPECT_EQ(failureOf([&] { line->ScaleEntity({}, 0); }).number(), herr::kInvalidInput);

  line->Delete();
  EXPECT_EQ(ms->Count(), 0);
  // A deleted entity is disconnected.
  EXPECT_EQ(failureOf([&] { line->Handle(); }).number(), herr::kDisconnected);
}

TEST_F(Host, SelectionSetsByWindowCrossingAllAndFilter) {
  auto doc = openSample();
  auto sets = doc->SelectionSets();
  auto set = sets->Add(u"mccad");
  // Set names are compared regardless of case.
  EXPECT_EQ(failureOf([&] { sets->Add(u"MCCAD"); }).number(), herr::kDuplicateKey);
  EXPECT_EQ(failureOf([&] { sets->Item(u"other"); }).number(), herr::kKeyNotFound);

  // The window holds the line entirely and cuts through the circle (45..55).
  set->Select(0, Point3{-1, -1, 0}, Point3{52, 52, 0}, {}, {});
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->ObjectName(), u"AcDbLine");
  set->Clear();
  // Mode 1 also takes what the window only crosses, adding the circle.
  set->Select(1, Point3{-1, -1, 0}, Point3{52, 52, 0}, {}, {});
  EXPECT_EQ(set->Count(), 2);
  set->Clear();

  // Mode 5 takes everything that passes the filter: type INSERT and a name matching TK*, so only
  // the title block reference.
  set->Select(5, std::nullopt, std::nullopt, Variant::fromIntegers({0, 2}),
              Variant(VariantArray(0, {Variant(u"INSERT"), Variant(u"TK*")})));
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(as<AcadBlockReference>(set->Item(0))->Name(), u"TK-A3");
  EXPECT_EQ(failureOf([&] {
              // A filter with two codes but one value is refused.
              set->Select(5, std::nullopt, std::nullopt, Variant::fromIntegers({0, 2}),
                          Variant(VariantArray(0, {Variant(u"INSERT")})));
            }).number(),
            herr::kInvalidInput);

  set->Delete();
  EXPECT_EQ(sets->Count(), 0);
  // A deleted set frees its name; the new set under it starts empty.
  EXPECT_EQ(sets->Add(u"mccad")->Count(), 0);
}

// A filter sees each field it tests, whatever else it tests or leaves alone.
TEST_F(Host, SelectionFiltersSeeEveryFieldTheyTest) {
  auto doc = openSample();
  auto set = doc->SelectionSets()->Add(u"fields");
  struct Case {
    std::vector<Integer> codes;
    std::vector<Variant> values;
    Long count;
  };
  // Only the text carries style Standard (7) and text content (1); only the title block reference
  // has attributes (66); all five share linetype ByLayer, colour 256 and layout Model; INSERT on
  // layer 0 is the door; the or-group matches the text by content and the frame by layer.
  const Case cases[] = {
      {{8}, {u"图框"}, 1},
      {{1}, {u"标题"}, 1},
      {{7}, {u"Standard"}, 1},
      {{6}, {u"ByLayer"}, 5},
      {{2}, {u"TK-A3"}, 1},
      {{66}, {Integer(1)}, 1},
      {{62}, {Integer(256)}, 5},
      {{410}, {u"Model"}, 5},
      {{0, 8}, {u"INSERT", u"0"}, 1},
      {{-4, 1, 8, -4}, {u"<or", u"标题", u"图框", u"or>"}, 2},
  };
  for (const Case& c : cases) {
    set->Clear();
    set->Select(5, std::nullopt, std::nullopt, Variant::fromIntegers(c.codes),
                Variant(VariantArray(0, c.values)));
    // The first code names the failing case.
    EXPECT_EQ(set->Count(), c.count) << c.codes.front();
  }
}

// An entity deleted after it was selected leaves every set that holds it, at each deletion, and
// a new selection does not bring it back.
TEST_F(Host, DeletedEntitiesLeaveTheirSelectionSets) {
  auto doc = openSample();
  auto first = doc->SelectionSets()->Add(u"first");
  auto second = doc->SelectionSets()->Add(u"second");
  first->Select(5, std::nullopt, std::nullopt, {}, {});
  second->Select(5, std::nullopt, std::nullopt, {}, {});
  ASSERT_EQ(first->Count(), 5);
  const Text gone = first->Item(0)->Handle();
  // Deleting through one set removes the entity from both sets at once.
  first->Item(0)->Delete();
  EXPECT_EQ(first->Count(), 4);
  // The remaining items move up in place of the deleted one.
  EXPECT_NE(first->Item(0)->Handle(), gone);
  second->Item(second->Count() - 1)->Delete();
  EXPECT_EQ(first->Count(), 3);
  EXPECT_EQ(second->Count(), 3);
  // Reselecting everything finds only the three entities still in the drawing.
  first->Select(5, std::nullopt, std::nullopt, {}, {});
  EXPECT_EQ(first->Count(), 3);
}

TEST_F(Host, OnScreenSelectionAndPickFirstAskTheInput) {
  auto doc = openSample();
  auto ms = doc->ModelSpace();
  auto set = doc->SelectionSets()->Add(u"S");
  SelectionAnswer byHandles;
  byHandles.kind = SelectionAnswer::Kind::Handles;
  // The unknown handle FFFFF is dropped, and the caller's CIRCLE filter keeps only the circle of
  // the two handles left.
  byHandles.handles = {ms->Item(1)->Handle(), ms->Item(3)->Handle(), u"FFFFF"};
  input->selections.push_back(byHandles);
  set->SelectOnScreen(Variant::fromIntegers({0}), Variant(VariantArray(0, {Variant(u"CIRCLE")})));
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->ObjectName(), u"AcDbCircle");
  // With no queued answer the selection is cancelled.
  EXPECT_EQ(failureOf([&] { set->SelectOnScreen({}, {}); }).number(), herr::kUserCancelled);

  // The user's own filter and the caller's both hold: of everything, the entities on layer
  // 图框 (the title block only), and of those the caller's block references with attributes.
  set->Clear();
  SelectionAnswer onFrameLayer;
  onFrameLayer.kind = SelectionAnswer::Kind::All;
  onFrameLayer.filter = {{8, u"图框"}};
  // One answer for each of the next two calls.
  input->selections = {onFrameLayer, onFrameLayer};
  set->SelectOnScreen(Variant::fromIntegers({0}), Variant(VariantArray(0, {Variant(u"INSERT")})));
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->Handle(), ms->Item(3)->Handle());
  set->Clear();
  set->SelectOnScreen(Variant::fromIntegers({0}), Variant(VariantArray(0, {Variant(u"CIRCLE")})));
  // The circle is not on that layer, so both filters together leave nothing.
  EXPECT_EQ(set->Count(), 0);

  auto pickfirst = doc->PickfirstSelectionSet();
  EXPECT_EQ(pickfirst->Count(), 0);
  pickfirst->AddItems({ms->Item(0), ms->Item(2)});
  EXPECT_EQ(doc->PickfirstSelectionSet()->Count(), 2);
  // Filling the pick-first set adds no named set.
  EXPECT_EQ(doc->SelectionSets()->Count(), 1) << "the pick-first set is not a named set";
}

TEST_F(Host, UtilityPromptsAndPicks) {
  auto doc = openSample();
  auto utility = doc->Utility();
  input->points.push_back(Point3{1, 2, 0});
  // The second call finds the queue empty and is cancelled.
  EXPECT_EQ(utility->GetPoint(std::nullopt, u"点："), (Point3{1, 2, 0}));
  EXPECT_EQ(failureOf([&] { utility->GetPoint(std::nullopt, u"点："); }).number(),
            herr::kUserCancelled);
  // A number outside 16 bits is refused and asked for again; when the answers end there, the
  // request fails with the type mismatch, not with a cancel.
  input->integers = {32767, 40000, -32768, -32769, -70000};
  EXPECT_EQ(utility->GetInteger(u"数："), 32767);
  EXPECT_EQ(utility->GetInteger(u"数："), -32768);
  EXPECT_EQ(input->messages.size(), 1u);
  Failure refused = failureOf([&] { utility->GetInteger(u"数："); });
  EXPECT_EQ(refused.number(), err::kTypeMismatch);
  EXPECT_EQ(refused.description(), u"类型不匹配");
  ASSERT_EQ(input->messages.size(), 3u);
  EXPECT_EQ(input->messages[2], u"数：类型不匹配（需要 -32768 到 32767 之间的整数）");
  // With no answers left at all, the request is cancelled.
  EXPECT_EQ(failureOf([&] { utility->GetInteger(u"数："); }).number(), herr::kUserCancelled);

  PickAnswer nearCircle;
  nearCircle.kind = PickAnswer::Kind::Point;
  // Half a unit outside the circle of radius 5 about (50, 50), still close enough to pick it.
  nearCircle.point = {55.5, 50, 0};
  input->picks.push_back(nearCircle);
  EntityRef picked;
  Point3 at;
  utility->GetEntity(picked, at, u"请点选对象");
  EXPECT_EQ(picked->ObjectName(), u"AcDbCircle");
  // No queued pick cancels.
  EXPECT_EQ(failureOf([&] { utility->GetEntity(picked, at, u""); }).number(), herr::kUserCancelled);

  // Translating from system 0 to system 3 returns the point unchanged in this drawing.
  EXPECT_EQ(utility->TranslateCoordinates({3, 4, 0}, 0, 3, kFalse), (Point3{3, 4, 0}));
}

TEST_F(Host, LayoutSettingsWithTheShippedDevices) {
  auto doc = app->Documents()->Add();
  auto layout = doc->Layouts()->Item(u"model");
  EXPECT_EQ(layout->Name(), u"Model");
  // The shipped devices in a fixed order, the first entry standing for no device.
  EXPECT_EQ(layout->GetPlotDeviceNames(), (std::vector<Text>{u"无", u"Adobe PDF", u"Velora PDF",
                                                             u"Velora PNG", u"Velora PostScript"}));
  // A device outside that list is refused.
  EXPECT_EQ(failureOf([&] { layout->SetConfigName(u"DWG To PDF.pc3"); }).number(),
            herr::kInvalidInput);
  // With the first entry set there are no media names and no paper size.
  layout->SetConfigName(u"无");
  EXPECT_TRUE(layout->GetCanonicalMediaNames().empty());
  double w = -1, h = -1;
  EXPECT_EQ(failureOf([&] { layout->GetPaperSize(w, h); }).number(), herr::kNotAvailable);

  // The PDF printer reports the sizes the shipped schemes store, under its first four names.
  layout->SetConfigName(u"adobe pdf");
  EXPECT_EQ(layout->ConfigName(), u"Adobe PDF");
  std::vector<Text> papers = layout->GetCanonicalMediaNames();
  ASSERT_GE(papers.size(), 4u);
  EXPECT_EQ(std::vector<Text>(papers.begin(), papers.begin() + 4),
            (std::vector<Text>{u"A4", u"A3", u"A2", u"Letter"}));
  layout->SetCanonicalMediaName(u"A3");
  layout->GetPaperSize(w, h);
  // Sizes are the values the schemes store, not whole millimetres.
  EXPECT_DOUBLE_EQ(w, 297.031829833984);
  EXPECT_DOUBLE_EQ(h, 420.158325195313);
  // An unknown media name is refused and the previous choice stays.
  EXPECT_EQ(failureOf([&] { layout->SetCanonicalMediaName(u"A9"); }).number(), herr::kInvalidInput);
  EXPECT_EQ(layout->CanonicalMediaName(), u"A3");
  layout->SetConfigName(u"Velora PDF");
  // The locale name replaces the underscores with spaces and gives the unit in the locale's word.
  EXPECT_EQ(layout->GetLocaleMediaName(u"ISO_full_bleed_A3_(420.00_x_297.00_MM)"),
            u"ISO full bleed A3 (420.00 x 297.00 毫米)");

  layout->SetPlotRotation(3);
  layout->SetCustomScale(1, 100);
  layout->SetWindowToPlot({0, 0}, {420, 297});
  // Settings made through one layout object are seen through the one fetched again.
  auto again = doc->ActiveLayout();
  EXPECT_EQ(again->PlotRotation(), 3);
  EXPECT_EQ(again->UseStandardScale(), kFalse);
  // Choosing a standard scale turns the custom scale off again.
  again->SetStandardScale(0);
  EXPECT_EQ(again->UseStandardScale(), kTrue);
  std::array<double, 2> lo, hi;
  again->GetWindowToPlot(lo, hi);
  EXPECT_EQ(hi, (std::array<double, 2>{420, 297}));
  // A rotation of 4 is refused.
  EXPECT_EQ(failureOf([&] { layout->SetPlotRotation(4); }).number(), herr::kInvalidInput);
  EXPECT_EQ(failureOf([&] { doc->Layouts()->Item(u"Layout9"); }).number(), herr::kKeyNotFound);

  // Plotting to the no-device entry is refused.
  EXPECT_EQ(failureOf([&] { doc->Plot()->PlotToDevice(u"无"); }).number(), herr::kInvalidInput);
  // Running a macro is not available in this host.
  EXPECT_EQ(failureOf([&] { app->RunMacro(u"a.dvb!Main"); }).number(), herr::kNotAvailable);
}

}  // namespace
}  // namespace vel::host
