// The kernel's host attachment, document, input and selection exports against the real host.
#include <cstdlib>

#include "kernel_fixture.h"

namespace vel::testing {
namespace {

using core::AppRef;
using core::DocRef;

class AttachTest : public KernelTest {};

TEST_F(AttachTest, StartsAHostAndCreatesADrawingWhenNoneIsOpen) {
  AppRef app;
  DocRef doc;
  AnsiText caption;
  ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  ASSERT_TRUE(app);
  ASSERT_TRUE(doc);
  EXPECT_EQ(app->Visible(), kTrue);
  // The caption is read before the drawing is made, so it names no drawing yet.
  EXPECT_EQ(fromAnsi(caption), u"Velora CAD");
  EXPECT_EQ(app->Documents()->Count(), 1);
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(AttachTest, GetAcadDocWithoutCreateLeavesTheReferenceAndCreatesNothing) {
  AppRef app =
      std::dynamic_pointer_cast<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
  ASSERT_EQ(app->Documents()->Count(), 0);
  DocRef doc;
  EXPECT_EQ(GetAcadDoc(app, doc, kFalse), 0);
  EXPECT_FALSE(doc);
  EXPECT_EQ(app->Documents()->Count(), 0);

  EXPECT_EQ(GetAcadDoc(app, doc, kTrue), 1);
  EXPECT_TRUE(doc);

  AppRef none;
  DocRef untouched = doc;
  EXPECT_EQ(GetAcadDoc(none, untouched, kTrue), 0);
  EXPECT_EQ(untouched, doc);
}

TEST_F(AttachTest, ReattachesWhenTheKeptHostWasClosed) {
  AppRef app;
  DocRef doc;
  AnsiText caption;
  ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  AppRef stale = app;
  app->Quit();
  try {
    (void)stale->Caption();
    FAIL() << "a closed host must refuse its members";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kServerUnavailable);
  }

  caption.clear();
  ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  EXPECT_NE(app, stale);
  EXPECT_EQ(app->Visible(), kTrue);
  EXPECT_EQ(fromAnsi(caption), u"Velora CAD");  // from the new host, before its first drawing
  EXPECT_EQ(app->Documents()->Count(), 1);
}

TEST_F(AttachTest, NoHostToBeHadShowsOneMessageAndLeavesReferencesEmpty) {
  quitRunningHost();
  unregisterClass(u"AutoCAD.Application");
  AppRef app;
  DocRef doc;
  AnsiText caption;
  EXPECT_EQ(GetAcadApp(app, doc, caption), kFalse);
  EXPECT_FALSE(app);
  EXPECT_FALSE(doc);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"ActiveX 部件不能创建对象");
  EXPECT_EQ(boxes->shown()[0].style & mb::kButtonMask, mb::kOkOnly);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 0);  // the message was the policy; nothing goes on
}

class DocumentTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  }
  AppRef app;
  DocRef doc;
};

TEST_F(DocumentTest, OpeningAPathThatDoesNotExistEmptiesTheReference) {
  EXPECT_EQ(OpenAcadDoc(app, doc, (dir / "missing.dxf").string()), kFalse);
  EXPECT_FALSE(doc);
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(DocumentTest, OpeningAFileThatIsNoDrawingFails) {
  std::string path = write("notes.dxf", "this is not a drawing\n");
  EXPECT_EQ(OpenAcadDoc(app, doc, path), kFalse);
  EXPECT_FALSE(doc);
}

TEST_F(DocumentTest, ChineseFileNameAndCaptionReachTheCallerInCodePage936) {
  std::string path = write("结构施工图.dxf", titleBlockDxf());
  setenv("VELORA_ACP", "936", 1);
  refreshAnsiCodePage();
  AnsiText gbkPath = toCodePage(fromUtf8(dir.string()) + u"/结构施工图.dxf", 936);
  VBool opened = OpenAcadDoc(app, doc, gbkPath);
  AnsiText name = opened ? GetAcadDocFileName(doc) : AnsiText();
  AnsiText caption;
  DocRef active;
  VBool attached = GetAcadApp(app, active, caption);
  setenv("VELORA_ACP", "65001", 1);
  refreshAnsiCodePage();

  ASSERT_EQ(opened, kTrue);
  EXPECT_EQ(name, toCodePage(u"结构施工图.dxf", 936));
  ASSERT_EQ(attached, kTrue);
  EXPECT_NE(caption.find(toCodePage(u"结构施工图", 936)), std::string::npos);
}

// A caller that passes references it never set gets each export's default answer, not a crash.
TEST_F(DocumentTest, ReferencesNeverSetGiveTheDefaultAnswers) {
  AppRef app;
  DocRef doc;
  EXPECT_EQ(GetAcadDocFileName(doc), "");
  EXPECT_TRUE(GetPoint(doc, "p").isEmpty());
  VArray<AnsiText> names;
  EXPECT_EQ(GetBlockNameList(doc, names), 0);
  VArray<core::EntityRef> frames;
  VArray<PlotScheme> schemes;
  PlotOptions options;
  EXPECT_EQ(GetDrawBoxs(doc, frames, schemes, options), 0);
  EXPECT_EQ(GetAcadDoc(app, doc, kTrue), 0);
  RunDVB(app, "a.dvb", "Main");
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(DocumentTest, MacrosFailQuietlyWithoutAMessage) {
  RunDVB(app, "tools.dvb", "Main");
  UnloadDVB(app, "tools.dvb");
  EXPECT_TRUE(boxes->shown().empty());
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 0);
}

class InputTest : public DocumentTest {
 protected:
  void openTitleBlockDrawing() {
    ASSERT_EQ(OpenAcadDoc(app, doc, write("tb.dxf", titleBlockDxf())), kTrue);
  }
};

TEST_F(InputTest, PointsAndIntegersAndTheirCancels) {
  answer("point 1.5,2,3\ncancel\ninteger 42\ninteger 70000\ncancel\n");
  Variant p = GetPoint(doc, "基点");
  EXPECT_EQ(p.toPoint(), (Point3{1.5, 2, 3}));
  EXPECT_TRUE(GetPoint(doc, "基点").isEmpty());
  EXPECT_EQ(GetInteger(doc, "数量"), 42);
  EXPECT_EQ(GetInteger(doc, "数量"), 0);  // does not fit 16 bits
  EXPECT_EQ(GetInteger(doc, "数量"), 0);
}

TEST_F(InputTest, SelectionSetFromThePreselectionTouchesNothingElse) {
  openTitleBlockDrawing();
  auto preselection = doc->PickfirstSelectionSet();
  preselection->AddItems({doc->ModelSpace()->Item(0)});
  core::SelectionSetRef set;
  Variant types, values;
  CreateSelectionSet(doc, set, kFalse, types, values, kFalse);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 1);
  EXPECT_THROW(doc->SelectionSets()->Item(u"mccad"), Failure);
}

TEST_F(InputTest, NewSelectionSetReplacesTheWorkingSetAndAppliesTheFilter) {
  openTitleBlockDrawing();
  core::SelectionSetRef set;
  Variant types = Variant::fromIntegers({0});
  Variant values = Variant::fromTexts({u"INSERT"});
  CreateSelectionSet(doc, set, kTrue, types, values, kTrue);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Count(), 1);
  CreateSelectionSet(doc, set, kTrue, types, values, kTrue);
  EXPECT_EQ(set->Count(), 1);
  EXPECT_EQ(doc->SelectionSets()->Count(), 1);

  answer("select window -1,-1 60,60\n");  // only the line lies inside
  Variant none;
  CreateSelectionSet(doc, set, kTrue, none, none, kFalse);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->Count(), 1);
  EXPECT_EQ(set->Item(0)->ObjectName(), u"AcDbLine");
}

TEST_F(InputTest, EmptyPreselectionAsksOnScreen) {
  openTitleBlockDrawing();
  answer("select all\n");
  core::SelectionSetRef set;
  Variant types, values;
  CreateSelectionSet(doc, set, kFalse, types, values, kFalse);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->Name(), u"mccad");
  EXPECT_EQ(set->Count(), 2);
}

TEST_F(InputTest, BlockNameListSkipsLayoutsAndLeavesTheArrayWhenNothingQualifies) {
  VArray<AnsiText> names;
  names.redim(0, 9);
  names[3] = "kept";
  EXPECT_EQ(GetBlockNameList(doc, names), 0);  // a new drawing has only its layouts
  EXPECT_EQ(names.ubound(), 9);
  EXPECT_EQ(names[3], "kept");

  openTitleBlockDrawing();
  VArray<AnsiText> fresh;
  ASSERT_EQ(GetBlockNameList(doc, fresh), 1);
  EXPECT_EQ(fresh.ubound(), 0);
  EXPECT_EQ(fresh[0], "TB");
}

TEST_F(InputTest, AddTextSetsTheAlignmentPointOnlyWhenAligned) {
  core::TextRef text;
  AddText(doc, text, "左", Variant::fromPoint({10, 20, 0}), 3.5, 0.7, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->TextString(), u"左");
  EXPECT_EQ(text->InsertionPoint(), (Point3{10, 20, 0}));
  EXPECT_DOUBLE_EQ(text->ScaleFactor(), 0.7);
  EXPECT_EQ(text->Alignment(), 0);

  core::TextRef centred;
  AddText(doc, centred, "中", Variant::fromPoint({50, 20, 0}), 3.5, 1.0, 1);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->Alignment(), 1);
  EXPECT_EQ(centred->TextAlignmentPoint(), (Point3{50, 20, 0}));

  core::LineRef line;
  AddLine(doc, line, Variant::fromPoint({0, 0, 0}), Variant::fromPoint({3, 4, 0}));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->EndPoint(), (Point3{3, 4, 0}));
  EXPECT_EQ(doc->ModelSpace()->Count(), 3);
}

TEST_F(InputTest, AttributeListOfAPickedBlock) {
  openTitleBlockDrawing();
  answer("pick 20\n");
  auto list = std::make_shared<MemoryListBox>();
  list->AddItem(u"old");
  core::ListBoxRef sink = list;
  ASSERT_EQ(GetBlockAttribList(doc, sink), kTrue);
  EXPECT_EQ(list->items(), (std::vector<Text>{u"NO：12", u"TITLE：总图"}));
}

TEST_F(InputTest, PickingALineThenDecliningTheRetryGivesNothing) {
  openTitleBlockDrawing();
  answer("pick 10\ncancel\n");
  boxes->scriptAnswers({mb::kOk, mb::kNo});
  auto list = std::make_shared<MemoryListBox>();
  core::ListBoxRef sink = list;
  EXPECT_EQ(GetBlockAttribList(doc, sink), kFalse);
  EXPECT_TRUE(list->items().empty());
  ASSERT_EQ(boxes->shown().size(), 2u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"不是块，请重选！");
  EXPECT_EQ(boxes->shown()[0].title, u"提示消息");
  EXPECT_EQ(boxes->shown()[1].prompt, u"未选中任何图元,是否重新选择？");
  EXPECT_EQ(boxes->shown()[1].title, u"提示信息：");
  EXPECT_EQ(boxes->shown()[1].style, mb::kYesNo | mb::kInformation);
}

TEST_F(InputTest, RetryAcceptedPicksAgain) {
  openTitleBlockDrawing();
  answer("cancel\npick 20\n");
  boxes->scriptAnswers({mb::kYes});
  auto list = std::make_shared<MemoryListBox>();
  core::ListBoxRef sink = list;
  EXPECT_EQ(GetBlockAttribList(doc, sink), kTrue);
  EXPECT_EQ(list->items().size(), 2u);
}

}  // namespace
}  // namespace vel::testing
