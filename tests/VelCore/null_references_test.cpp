// Every export called with each of its reference arguments empty: the export gives its failure
// policy's answer (its default result, the caller's last error, or a message box) and the
// caller's process goes on.
#include <functional>

#include "kernel_fixture.h"
#include "vel/platform/clock.h"
#include "vel/platform/raster_picture.h"

namespace vel::testing {
namespace {

using core::AppRef;
using core::DocRef;
using core::EntityRef;
using core::ListBoxRef;
using core::PictureBoxRef;
using core::SelectionSetRef;

// What one call must leave behind besides its own result, which the call checks itself.
struct NullCase {
  // Passed to SCOPED_TRACE, so a failed expectation names the case it came from.
  const char* call;
  std::function<void()> run;
  // Compared with VelLastError after the call. With 0, the call must leave no error, and the
  // description is not checked.
  Long lastError = 0;
  // The prompts of every message box shown during the call, in order, compared exactly. Left
  // empty, no box may appear.
  std::vector<Text> boxes = {};
  std::vector<int> answers = {};  // for the boxes that ask
  std::string input = "";         // for the host's prompts
};

// The prompt the GetBlockAttribList case expects twice, once for each scripted answer.
const Text kRetryPick = u"未选中任何图元,是否重新选择？";

// An object reference that was never set, as a value holding one.
Variant nothing() {
  // Unlike a default Variant, this one holds an unset object reference. The Progress cases tell
  // the two apart by error number: kObjectNotSet here, kObjectRequired for the default.
  return Variant(ObjectRef());
}

class NullReferenceTest : public KernelTest {
 protected:
  // Every case needs a live host and a document. ASSERT_EQ stops the test before any case runs if
  // either step fails. The title-block drawing gives ModelSpace an Item(0) for the frame tests.
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
    ASSERT_EQ(OpenAcadDoc(app, doc, write("tb.dxf", titleBlockDxf())), kTrue);
  }

  // For each case, the boxes and host input are reset and scripted before the call runs.
  // Afterwards the case's expected last error and box prompts are checked.
  void runAll(const std::vector<NullCase>& cases) {
    for (const NullCase& c : cases) {
      SCOPED_TRACE(c.call);
      // Clearing first keeps boxes from the previous case out of this case's comparison.
      boxes->clear();
      boxes->scriptAnswers(c.answers);
      answer(c.input);
      c.run();
      AnsiText description;
      Long number = VelLastError(description);
      EXPECT_EQ(number, c.lastError);
      if (c.lastError != 0) {
        EXPECT_EQ(fromAnsi(description), errorDescription(c.lastError));
      }
      std::vector<Text> shown;
      // Only the prompts are compared, not the buttons or the answers given.
      for (const auto& box : boxes->shown()) shown.push_back(box.prompt);
      EXPECT_EQ(shown, c.boxes);
    }
  }

  AppRef app;
  DocRef doc;
};

TEST_F(NullReferenceTest, HostAndDrawingExportsApplyTheirPolicy) {
  // Counted before any case runs, so the cancelled-pick case can prove it added nothing.
  const Long entities = doc->ModelSpace()->Count();
  // Held outside the case so the lambda can inspect the items that GetBlockAttribList leaves
  // behind.
  auto list = std::make_shared<MemoryListBox>();
  runAll({
      {"GetAcadApp: application and document empty attach to the running host",
       [&] {
         AppRef none;
         DocRef noDoc;
         AnsiText caption;
         // Both empty references get filled in: the application becomes the one SetUp attached to,
         // and the document is set.
         EXPECT_EQ(GetAcadApp(none, noDoc, caption), kTrue);
         EXPECT_EQ(none, app);
         EXPECT_TRUE(noDoc);
       }},
      {"GetAcadDoc: application empty",
       [&] {
         AppRef none;
         DocRef kept = doc;
         // The export returns 0 and leaves the passed document reference as it was.
         EXPECT_EQ(GetAcadDoc(none, kept, kTrue), 0);
         EXPECT_EQ(kept, doc);
       }},
      {"OpenAcadDoc: application empty",
       [&] {
         AppRef none;
         DocRef opened = doc;
         // The export fails and also empties the document reference, even though it came in set.
         EXPECT_EQ(OpenAcadDoc(none, opened, (dir / "tb.dxf").string()), kFalse);
         EXPECT_FALSE(opened);
       }},
      {"GetAcadDocFileName: document empty",
       [&] {
         DocRef none;
         EXPECT_EQ(GetAcadDocFileName(none), "");
       }},
      {"RunDVB and UnloadDVB: application empty",
       [&] {
         AppRef none;
         // Neither export returns a value. runAll's checks make this case pass only when the calls
         // set no error and show no box.
         RunDVB(none, "tools.dvb", "Main");
         UnloadDVB(none, "tools.dvb");
       }},
      {"GetPoint and GetInteger: document empty",
       [&] {
         DocRef none;
         // Host input is queued for both prompts, yet the results are still an empty point and 0.
         EXPECT_TRUE(GetPoint(none, "p").isEmpty());
         EXPECT_EQ(GetInteger(none, "n"), 0);
       },
       0,
       {},
       {},
       "point 1,2\ninteger 3\n"},
      {"CreateSelectionSet: document empty, a new set of everything",
       [&] {
         DocRef none;
         SelectionSetRef set;
         // Group code 0 is the entity type, so this filter asks for block references.
         Variant types = Variant::fromIntegers({0}), values = Variant::fromTexts({u"INSERT"});
         // The third argument picks a new set (kTrue) or the pre-selection (kFalse). The last
         // picks everything (kTrue) or an on-screen pick (kFalse). All three variants leave the
         // set empty.
         CreateSelectionSet(none, set, kTrue, types, values, kTrue);
         EXPECT_FALSE(set);
       }},
      {"CreateSelectionSet: document empty, a new set picked on screen",
       [&] {
         DocRef none;
         SelectionSetRef set;
         Variant types, values;
         CreateSelectionSet(none, set, kTrue, types, values, kFalse);
         EXPECT_FALSE(set);
       },
       0,
       {},
       {},
       "select all\n"},
      {"CreateSelectionSet: document empty, the pre-selection",
       [&] {
         DocRef none;
         SelectionSetRef set;
         Variant types, values;
         CreateSelectionSet(none, set, kFalse, types, values, kFalse);
         EXPECT_FALSE(set);
       },
       0,
       {},
       {},
       "select all\n"},
      {"GetBlockNameList: document empty",
       [&] {
         DocRef none;
         VArray<AnsiText> names;
         EXPECT_EQ(GetBlockNameList(none, names), 0);
         EXPECT_FALSE(names.isSized());
       }},
      {"AddText: document empty",
       [&] {
         DocRef none;
         core::TextRef text;
         AddText(none, text, "t", Variant::fromPoint({0, 0, 0}), 2.5, 1.0, 1);
         EXPECT_FALSE(text);
       }},
      {"AddText: insertion point of a cancelled pick",
       [&] {
         core::TextRef text;
         // Each "cancel" input line makes GetPoint return a cancelled pick. Neither AddText call,
         // with last argument 0 or 1, may create an entity.
         AddText(doc, text, "t", GetPoint(doc, "p"), 2.5, 1.0, 0);
         AddText(doc, text, "t", GetPoint(doc, "p"), 2.5, 1.0, 1);
         EXPECT_FALSE(text);
         EXPECT_EQ(doc->ModelSpace()->Count(), entities);
       },
       0,
       {},
       {},
       "cancel\ncancel\n"},
      {"AddLine: document empty",
       [&] {
         DocRef none;
         core::LineRef line;
         AddLine(none, line, Variant::fromPoint({0, 0, 0}), Variant::fromPoint({1, 1, 0}));
         EXPECT_FALSE(line);
       }},
      {"GetBlockAttribList: document empty asks to pick again until declined",
       [&] {
         DocRef none;
         ListBoxRef sink = list;
         list->AddItem(u"old");
         // The first box is answered Yes and shows the prompt again. The second is answered No and
         // ends the loop. The item added just before the call is gone afterwards.
         EXPECT_EQ(GetBlockAttribList(none, sink), kFalse);
         EXPECT_TRUE(list->items().empty());
       },
       0,
       {kRetryPick, kRetryPick},
       {mb::kYes, mb::kNo}},
      {"GetBlockAttribList: attribute list sink empty",
       [&] {
         ListBoxRef none;
         // With a valid document and a pick answered, the export still succeeds when there is no
         // list to fill.
         EXPECT_EQ(GetBlockAttribList(doc, none), kTrue);
       },
       0,
       {},
       {},
       "pick 20\n"},
      {"GetPlotDevices, GetPlotStyles, GetPaperList, GetPaperSize: document empty",
       [&] {
         DocRef none;
         VArray<AnsiText> devices, styles;
         VArray<PaperEntry> papers;
         // Values that are not paper sizes, so the check shows that GetPaperSize left both
         // untouched.
         double width = 1, height = 2;
         EXPECT_EQ(GetPlotDevices(none, devices), kFalse);
         EXPECT_EQ(GetPlotStyles(none, styles), kFalse);
         EXPECT_EQ(GetPaperList(none, "Adobe PDF", papers), kFalse);
         EXPECT_EQ(GetPaperSize(none, "Adobe PDF", "A4", width, height), kFalse);
         EXPECT_FALSE(devices.isSized() || styles.isSized() || papers.isSized());
         EXPECT_EQ(width, 1);
         EXPECT_EQ(height, 2);
       }},
      {"EditPlotStyles: application empty goes to the caller",
       [&] {
         AppRef none;
         // This export reports through the caller's last error instead of a box, and returns empty
         // text.
         EXPECT_EQ(EditPlotStyles(none, "acad.ctb"), u"");
       },
       err::kObjectNotSet},
  });
}

TEST_F(NullReferenceTest, FrameAndListExportsApplyTheirPolicy) {
  // The first argument is the lower bound: one scheme at index 0, in use for block TB.
  VArray<PlotScheme> schemes(0, {PlotScheme{}});
  schemes[0].BlockName = u"TB";
  schemes[0].IsUse = kTrue;
  PlotOptions options;
  options.ArrangeText = "0;0;3";
  // A real entity, used wherever a case needs an element that is not empty.
  EntityRef line = doc->ModelSpace()->Item(0);
  runAll({
      {"GetDrawBoxs: document empty with a scheme in use",
       [&] {
         DocRef none;
         VArray<EntityRef> frames(0, {line});
         // GetDrawBoxs returns 0 and leaves the passed frame list at its one element.
         EXPECT_EQ(GetDrawBoxs(none, frames, schemes, options), 0);
         EXPECT_EQ(frames.ubound(), 0);
       }},
      {"GetObjBlockList: document empty",
       [&] {
         DocRef none;
         VArray<EntityRef> frames;
         EXPECT_EQ(GetObjBlockList(none, frames, "TB"), 0);
         EXPECT_FALSE(frames.isSized());
       }},
      {"GetBlockName: document empty goes to the caller",
       [&] {
         DocRef none;
         EXPECT_EQ(GetBlockName(none, "A4a"), "");
       },
       err::kObjectNotSet},
      {"Arrangement: empty items end the ordering quietly",
       [&] {
         // Empty entries around the one real entity. The array keeps its four slots, and the
         // entity stays at index 2.
         VArray<EntityRef> items(0, {nullptr, nullptr, line, nullptr});
         SelectionSetRef none;
         Arrangement(items, kTrue, 1, kTrue, kTrue, none, kTrue);
         EXPECT_EQ(items.ubound(), 3);
         EXPECT_EQ(items[2], line);
       }},
      {"AddToList: list box empty goes to the caller",
       [&] {
         ListBoxRef none;
         // A folder followed by a file name makes the export reach the list box, which sets
         // kObjectNotSet. With only the folder, the next case shows no list is touched and no
         // error is set.
         Variant selection = Variant::fromTexts({u"/dwg", u"a.dwg"});
         AddToList(none, selection);
       },
       err::kObjectNotSet},
      {"AddToList: list box empty with only a folder touches no list",
       [&] {
         ListBoxRef none;
         Variant selection = Variant::fromTexts({u"/dwg"});
         AddToList(none, selection);
       }},
      {"AddToList: selection empty goes to the caller",
       [&] {
         ListBoxRef list = std::make_shared<MemoryListBox>();
         // A default Variant is not a list of texts, so the caller gets kTypeMismatch.
         Variant selection;
         AddToList(list, selection);
       },
       err::kTypeMismatch},
      {"HasItem: list box empty goes to the caller",
       [&] {
         ListBoxRef none;
         EXPECT_EQ(HasItem(none, "/dwg/a.dwg"), kFalse);
       },
       err::kObjectNotSet},
  });
}

TEST_F(NullReferenceTest, ProgressExportsApplyTheirPolicy) {
  // A real 60 by 12 picture, for the cases where only the label is missing.
  auto picture = std::make_shared<RasterPicture>(60, 12);
  auto label = std::make_shared<MemoryLabel>();
  // Taken once, before the cases run. The case at 303 expects an elapsed time of zero from it.
  Variant start(nowAsDate());
  runAll({
      {"DrawProcEx: picture empty paints nothing",
       [&] {
         PictureBoxRef none;
         // With no picture, nothing is painted, and no error or box appears even with a null last
         // argument.
         DrawProcEx(none, 0.5f, 0, nullptr);
       }},
      {"Progress: picture empty still sets the label",
       [&] {
         PictureBoxRef none;
         Variant holder{ObjectRef(label)};
         Progress(none, holder, 0, 4, start);
         EXPECT_EQ(label->Caption(), u"00:00:00");
       }},
      {"Progress: label never set goes to the caller",
       [&] {
         PictureBoxRef bar = picture;
         Variant holder = nothing();
         Progress(bar, holder, 1, 4, start);
       },
       err::kObjectNotSet},
      {"Progress: no label at all goes to the caller",
       [&] {
         PictureBoxRef bar = picture;
         Variant holder;
         Progress(bar, holder, 1, 4, start);
       },
       err::kObjectRequired},
  });
}

// A4 frames of the shipped scheme list, side by side.
std::string twoFramesDxf() {
  std::string d = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
  d += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nA4a\n70\n0\n10\n0\n20\n0\n30\n0\n";
  // Each row is one side of a 210 by 297 rectangle, as x1, y1, x2, y2 for group codes 10, 20, 11
  // and 21.
  const double corners[][4] = {
      {0, 0, 210, 0}, {210, 0, 210, 297}, {210, 297, 0, 297}, {0, 297, 0, 0}};
  for (const auto& c : corners)
    d += "0\nLINE\n8\n0\n10\n" + std::to_string(c[0]) + "\n20\n" + std::to_string(c[1]) + "\n11\n" +
         std::to_string(c[2]) + "\n21\n" + std::to_string(c[3]) + "\n";
  d += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // The inserts sit at x 0 and 250, so the two 210-wide frames lie side by side with a 40-unit
  // gap.
  for (int x : {0, 250}) d += "0\nINSERT\n8\n0\n2\nA4a\n10\n" + std::to_string(x) + "\n20\n0\n";
  return d + "0\nENDSEC\n0\nEOF\n";
}

TEST_F(NullReferenceTest, BatchPlotAppliesItsPolicy) {
  VArray<PlotScheme> schemes;
  ReadXmlFile(schemes, std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml");
  PlotOptions options;
  options.ArrangeText = "0;0;3";
  // With plotting to file, the output goes to the folder below, whose path must end in a
  // separator. The success case looks for frames-002.plt there.
  options.ToFile = 1;
  std::filesystem::create_directories(dir / "out");
  options.OutputFolder = (dir / "out").string() + "/";
  const std::string drawing = write("frames.dxf", twoFramesDxf());
  auto label = std::make_shared<MemoryLabel>();
  PictureBoxRef bar = std::make_shared<RasterPicture>(60, 12);
  PictureBoxRef noBar;
  Variant aLabel{ObjectRef(label)};
  Variant start(nowAsDate());
  // BatchPlot shows this description in a box for an unset label and leaves the last error at 0.
  const Text notSet = errorDescription(err::kObjectNotSet);

  // Opens the drawing and plots it with the given progress controls.
  auto plot = [&](AppRef host, PictureBoxRef& drawingBar, Variant drawingLabel,
                  PictureBoxRef& batchBar, Variant batchLabel, Variant elapsedLabel) {
    // The drawing is reopened before each call that has a host. With no host, BatchPlot gets
    // nullptr and nothing is opened.
    if (host) {
      EXPECT_EQ(OpenAcadDoc(app, doc, drawing), kTrue);
    }
    return BatchPlot(host, schemes, options, "Adobe PDF", drawingBar, drawingLabel, batchBar,
                     batchLabel, elapsedLabel, 0, 1, start);
  };
  runAll({
      {"application empty",
       [&] { EXPECT_EQ(plot(nullptr, bar, aLabel, bar, aLabel, aLabel), kFalse); },
       0,
       {u"获取文档失败！"}},
      {"progress pictures and labels empty",
       [&] {
         // Empty pictures and unset labels are skipped, and plotting still writes the second
         // frame's file.
         EXPECT_EQ(plot(app, noBar, nothing(), noBar, nothing(), nothing()), kTrue);
         EXPECT_TRUE(std::filesystem::exists(dir / "out" / "frames-002.plt"));
       }},
      {"drawing label never set",
       [&] { EXPECT_EQ(plot(app, bar, nothing(), noBar, aLabel, aLabel), kFalse); },
       0,
       {notSet}},
      {"batch label never set",
       [&] { EXPECT_EQ(plot(app, noBar, aLabel, bar, nothing(), aLabel), kFalse); },
       0,
       {notSet}},
      {"elapsed label never set",
       [&] { EXPECT_EQ(plot(app, noBar, aLabel, bar, aLabel, nothing()), kFalse); },
       0,
       {notSet}},
  });
}

}  // namespace
}  // namespace vel::testing
