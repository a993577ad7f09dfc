// The main window's models without a display: the drawing list filled through the kernel's
// AddToList and the auxiliary library's folder search, the scheme table saved with SaveXmlFile,
// the plot options, the settings kept through InfReadStr/InfWriteStr, and the batch plot on the
// real host with a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "VelMain/attached_host_fixture.h"
#include "VelMain/gui/aid_functions.h"
#include "VelMain/gui/batch_run.h"
#include "VelMain/gui/drawing_list.h"
#include "VelMain/gui/plot_choices.h"
#include "VelMain/gui/scheme_table.h"
#include "VelMain/gui/window_settings.h"
#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/platform/clock.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/message_box.h"
#include "vel/platform/raster_picture.h"
#include "vel/platform/text.h"

namespace vel::app::gui {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// The file is opened in binary, so no newline is translated and the scheme file's bytes compare
// exactly before and after a save.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the array shape that addSelection takes: the folder first, then the file names. The
// bounds run from 0 to n-1, so three items give redim(0, 2).
Variant selection(std::vector<Text> items) {
  VariantArray array;
  array.redim(0, static_cast<Long>(items.size()) - 1);
  for (std::size_t i = 0; i < items.size(); ++i) array[static_cast<Long>(i)] = Variant(items[i]);
  return Variant(array);
}

// --- Drawing list --------------------------------------------------------------------------------

TEST(DrawingListTest, ChoicesAreListedOnceWhateverTheLetterCaseAndOnlyDrawingsFromElsewhere) {
  DrawingList list;
  Variant first = selection({u"/srv/dwg", u"a.dxf", u"b.DXF"});
  // This folder differs from the first one only in letter case and a trailing slash, so A.DXF is
  // taken as a.dxf already listed and only c.dwg is added. It keeps the folder as written in this
  // selection, which gives /SRV/DWG/c.dwg.
  Variant again = selection({u"/SRV/DWG/", u"A.DXF", u"c.dwg"});
  EXPECT_EQ(list.addSelection(first), 2u);
  EXPECT_EQ(list.addSelection(again), 1u);
  // Dropped files: a text file and a path already listed are passed over.
  EXPECT_EQ(list.addPaths({u"/srv/dwg/B.dxf", u"/srv/notes.txt", u"/srv/x/d.Dxf", u"/srv/dxf"}),
            1u);
  // Of the four dropped paths, B.dxf repeats b.DXF in other letters, notes.txt and /srv/dxf have
  // no drawing extension, and only d.Dxf is added. The list keeps the order in which paths were
  // added.
  EXPECT_EQ(list.paths(), (std::vector<Text>{u"/srv/dwg/a.dxf", u"/srv/dwg/b.DXF",
                                             u"/SRV/DWG/c.dwg", u"/srv/x/d.Dxf"}));
}

TEST(DrawingListTest, RowsMoveWithinTheListAndRemovingTakesTheirResultsAlong) {
  DrawingList list;
  list.addPaths({u"/a.dxf", u"/b.dxf", u"/c.dxf"});
  // Only c.dxf gets a result, 3 frames, so the checks below can see whether a result follows its
  // row when the row moves.
  list.setResult(2, RowResult{true, 3, false, {}, {"/out/c.pdf"}});
  EXPECT_EQ(list.moveUp(0), 0u);  // already at the top
  // moveUp and moveDown return the row's new index: c.dxf goes from 2 to 1, and b.dxf, now last at
  // 2, cannot go down. After the move, result(1) is c.dxf's result.
  EXPECT_EQ(list.moveUp(2), 1u);
  EXPECT_EQ(list.moveDown(2), 2u);  // already at the bottom
  EXPECT_EQ(list.paths(), (std::vector<Text>{u"/a.dxf", u"/c.dxf", u"/b.dxf"}));
  ASSERT_TRUE(list.result(1).has_value());
  EXPECT_EQ(list.result(1)->frames, 3);
  // Removing row 1 takes c.dxf and its result together, so b.dxf moves up to row 1 without c.dxf's
  // result.
  list.remove(1);
  EXPECT_EQ(list.paths(), (std::vector<Text>{u"/a.dxf", u"/b.dxf"}));
  EXPECT_FALSE(list.result(0).has_value());
  EXPECT_FALSE(list.result(1).has_value());
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
}

TEST(DrawingListTest, AFolderAddsItsDrawingsOfEitherKindAndSubFoldersOnlyWhenAsked) {
  ScratchFolder scratch("velora-gui-list");
  fs::create_directories(scratch / "sub");
  for (const char* name : {"a.dxf", "B.DXF", "c.Dwg", "notes.txt", "sub/d.dxf"})
    std::ofstream(scratch / name) << "x";
  // Both backends are set before the two searches and reset to null after them, so later tests
  // start from the defaults. The scripted browser holds the scratch folder twice, one answer for
  // each aidBrowseFiles call.
  setMessageBoxBackend(std::make_shared<RecordingMessageBox>());
  setFolderBrowser(std::make_shared<ScriptedFolderBrowser>(
      std::vector<Text>{fromUtf8(scratch.path().string()), fromUtf8(scratch.path().string())}));

  DrawingList flat, deep;
  Variant files;
  // The second argument says whether sub-folders are searched: false here, true below. The result
  // fills a Variant that addSelection reads.
  ASSERT_GT(aidBrowseFiles(kDrawingPatterns, false, files), 0);
  flat.addSelection(files);
  Variant below;
  ASSERT_GT(aidBrowseFiles(kDrawingPatterns, true, below), 0);
  deep.addSelection(below);
  setFolderBrowser(nullptr);
  setMessageBoxBackend(nullptr);

  // Paths are made relative to the scratch folder and sorted, so the check does not depend on the
  // search's order. Byte order puts B.DXF before a.dxf.
  auto names = [&](const DrawingList& l) {
    std::vector<std::string> out;
    for (const Text& p : l.paths())
      out.push_back(fs::path(toUtf8(p)).lexically_relative(scratch.path()).string());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(flat), (std::vector<std::string>{"B.DXF", "a.dxf", "c.Dwg"}));
  EXPECT_EQ(names(deep), (std::vector<std::string>{"B.DXF", "a.dxf", "c.Dwg", "sub/d.dxf"}));
}

// droppedPaths keeps only local file URIs, with no host or with localhost, and decodes their
// percent escapes as UTF-8. It skips lines starting with #, accepts CR LF or LF line ends, passes
// plain paths through, and leaves an incomplete escape such as %2 as written.
TEST(DrawingListTest, ADropFromAFileManagerGivesLocalPathsDecoded) {
  struct Case {
    const char* note;
    std::string dropped;
    std::vector<Text> paths;
  } cases[] = {
      {"uri list with CR LF and escapes",
       "file:///srv/%E5%9B%BE%E7%BA%B8/a%20b.dxf\r\nfile:///srv/c.dxf\r\n",
       {u"/srv/图纸/a b.dxf", u"/srv/c.dxf"}},
      {"localhost and a comment", "# from a browser\nfile://localhost/srv/d.dxf", {u"/srv/d.dxf"}},
      {"another host or scheme is passed over", "file://server/srv/e.dxf\nhttp://x/f.dxf", {}},
      {"plain paths, one a line", "/srv/g.dxf\n/srv/h.DWG\n", {u"/srv/g.dxf", u"/srv/h.DWG"}},
      {"a cut escape is kept as written", "file:///srv/x%2", {u"/srv/x%2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(droppedPaths(c.dropped), c.paths) << c.note;
}

// rowText shows the path alone while there is no result. With a result it adds four spaces and the
// state. More than three outputs show the first three names and then the total, as in the case
// with five files.
TEST(DrawingListTest, ARowShowsItsFramesAndFilesOrWhyItFailed) {
  struct Case {
    std::optional<RowResult> result;
    std::string shown;
  } cases[] = {
      {std::nullopt, "/d/a.dxf"},
      {RowResult{true, 2, false, {}, {"/o/a.pdf"}}, "/d/a.dxf    【完成】2 幅 → a.pdf"},
      {RowResult{true, 5, false, {}, {"/o/1.pdf", "/o/2.pdf", "/o/3.pdf", "/o/4.pdf", "/o/5.pdf"}},
       "/d/a.dxf    【完成】5 幅 → 1.pdf、2.pdf、3.pdf 等 5 个文件"},
      {RowResult{false, 1, true, "", {"/o/a-001.pdf"}},
       "/d/a.dxf    【已取消】已出 1 个文件 → a-001.pdf"},
      {RowResult{false, 0, false, "cannot open /d/a.dxf: 53 文件未找到", {}},
       "/d/a.dxf    【失败】cannot open /d/a.dxf: 53 文件未找到"},
  };
  for (const Case& c : cases) EXPECT_EQ(rowText(u"/d/a.dxf", c.result), c.shown);
}

// --- Plot options --------------------------------------------------------------------------------

TEST(PlotChoicesTest, EachRouteGivesTheKernelTheOptionsTheCommandLineWould) {
  struct Case {
    PlotRoute route;
    Integer toFile;
    std::string pdfPrinter;  // what the kernel is given
  } cases[] = {
      {PlotRoute::kDevice, 0, "Adobe PDF"},  // the scheme's device decides
      {PlotRoute::kPlotFile, 1, "Adobe PDF"},
      {PlotRoute::kPdf, 0, ""},  // an empty printer name sends every device to PDF
  };
  // Every option other than the route is set the same way for each case, so only ToFile and the
  // printer name can differ. NameRule and AutoRotate are never set here, so the values checked
  // below are what plotOptionsOf gives from the defaults.
  for (const Case& c : cases) {
    PlotChoices choices;
    choices.route = c.route;
    choices.pdfMode = 2;
    choices.rotate180 = true;
    choices.overwrite = true;
    choices.arrange = "0;1;2";
    PlotOptions o = plotOptionsOf(choices, "/out");
    EXPECT_EQ(o.ToFile, c.toFile);
    EXPECT_EQ(pdfPrinterOf(choices), c.pdfPrinter);
    EXPECT_EQ(o.PdfMode, 2);
    EXPECT_EQ(o.NameRule, "<Att:DWGNO>");
    EXPECT_EQ(o.ArrangeText, "0;1;2");
    EXPECT_EQ(o.AutoRotate, 1);
    EXPECT_EQ(o.Rotate180, 1);
    EXPECT_EQ(o.Overwrite, kTrue);
    EXPECT_EQ(o.OutputFolder, "/out");
  }
}

// problemWith returns an empty string when the kernel would accept the choices. A non-empty string
// means the batch is refused before it starts.
TEST(PlotChoicesTest, ChoicesTheKernelWouldRefuseAreToldBeforeTheBatch) {
  struct Case {
    const char* note;
    void (*change)(PlotChoices&);
    bool refused;
  } cases[] = {
      {"defaults with a folder", [](PlotChoices&) {}, false},
      {"no output folder", [](PlotChoices& c) { c.outputFolder.clear(); }, true},
      {"sheet order mode 5", [](PlotChoices& c) { c.arrange = "0;0;5"; }, true},
      {"sheet order of two items", [](PlotChoices& c) { c.arrange = "0;0"; }, true},
      {"mode 2 without an attribute",
       [](PlotChoices& c) {
         // With PDF mode 2, a name rule that holds no attribute tag is refused on the PDF route.
         // On the plot-file route, in the next case, no rule is needed.
         c.pdfMode = 2;
         c.nameRule = "plan";
       },
       true},
      {"mode 2 to plot files needs no rule",
       [](PlotChoices& c) {
         c.pdfMode = 2;
         c.nameRule = "plan";
         c.route = PlotRoute::kPlotFile;
       },
       false},
  };
  // Each case starts from the defaults plus an output folder, because the defaults alone would be
  // refused for lacking a folder.
  for (const Case& c : cases) {
    PlotChoices choices;
    choices.outputFolder = "/out";
    c.change(choices);
    EXPECT_EQ(!problemWith(choices).empty(), c.refused) << c.note;
  }
}

// --- Settings ------------------------------------------------------------------------------------

class WindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessageBoxBackend(std::make_shared<RecordingMessageBox>()); }
  void TearDown() override { setMessageBoxBackend(nullptr); }
  ScratchFolder scratch{"velora-gui-settings"};
  // The config folder does not exist when a test begins. The first read then finds no file, and
  // the first write must make the folder.
  fs::path file = scratch / "config" / "velora.ini";
};

TEST_F(WindowSettingsTest, WhatIsWrittenIsReadBackAsTheUserLeftIt) {
  WindowSettings s;
  s.drawingFolder = "/srv/图纸";
  s.choices.route = PlotRoute::kPlotFile;
  s.choices.pdfMode = 0;
  s.choices.nameRule = "<Att:TITLE>";
  s.choices.pdfPrinter = "PDF 打印机";
  s.choices.outputFolder = "<FilePath>";
  s.choices.autoRotate = false;
  s.choices.rotate180 = true;
  s.choices.overwrite = true;
  s.choices.arrange = "0;1;4";
  s.width = 1280;
  s.height = 800;
  s.drawings = {"/srv/图纸/一层.dxf", "/srv/b.dxf"};
  // An empty string from writeSettings means it succeeded. Any text would be the problem and stops
  // the test.
  ASSERT_EQ(writeSettings(file, s), "");
  WindowSettings back = readSettings(file);
  EXPECT_EQ(back.drawingFolder, s.drawingFolder);
  EXPECT_EQ(back.choices.route, s.choices.route);
  EXPECT_EQ(back.choices.pdfMode, 0);
  EXPECT_EQ(back.choices.nameRule, s.choices.nameRule);
  EXPECT_EQ(back.choices.pdfPrinter, s.choices.pdfPrinter);
  EXPECT_EQ(back.choices.outputFolder, "<FilePath>");
  EXPECT_FALSE(back.choices.autoRotate);
  EXPECT_TRUE(back.choices.rotate180);
  EXPECT_TRUE(back.choices.overwrite);
  EXPECT_EQ(back.choices.arrange, "0;1;4");
  EXPECT_EQ(back.width, 1280);
  EXPECT_EQ(back.height, 800);
  EXPECT_EQ(back.drawings, s.drawings);

  // A shorter list later leaves no trace of the longer one.
  s.drawings = {"/srv/b.dxf"};
  ASSERT_EQ(writeSettings(file, s), "");
  EXPECT_EQ(readSettings(file).drawings, s.drawings);
}

// A missing file gives the defaults. So does every value in the file written below: a route of 7,
// a PdfMode that is not a number, an AutoRotate of 2, a width of 12, a height of 99999 and a count
// of -3.
TEST_F(WindowSettingsTest, AMissingFileOrValuesThatDoNotReadKeepTheDefaults) {
  WindowSettings defaults;
  EXPECT_EQ(readSettings(file).width, defaults.width);
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[Options]\nRoute=7\nPdfMode=x\nAutoRotate=2\n"
                         "[Window]\nWidth=12\nHeight=99999\n[List]\nCount=-3\n";
  WindowSettings read = readSettings(file);
  EXPECT_EQ(read.choices.route, defaults.choices.route);
  EXPECT_EQ(read.choices.pdfMode, defaults.choices.pdfMode);
  EXPECT_EQ(read.choices.autoRotate, defaults.choices.autoRotate);
  EXPECT_EQ(read.width, defaults.width);
  EXPECT_EQ(read.height, defaults.height);
  EXPECT_TRUE(read.drawings.empty());
}

// --- Schemes -------------------------------------------------------------------------------------

class SchemeTableTest : public ::testing::Test {
 protected:
  // The shipped scheme file is copied into the scratch folder, so saves in these tests change only
  // the copy.
  void SetUp() override {
    setMessageBoxBackend(std::make_shared<RecordingMessageBox>());
    fs::copy_file(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml", file);
    std::string problem;
    ASSERT_TRUE(table.load(file.string(), problem)) << problem;
  }
  void TearDown() override { setMessageBoxBackend(nullptr); }
  ScratchFolder scratch{"velora-gui-schemes"};
  fs::path file = scratch / "PlotSet.xml";
  SchemeTable table;
};

// Saving a table that was loaded and not changed must write the same bytes back.
TEST_F(SchemeTableTest, SavedUnchangedTheFileKeepsItsBytes) {
  const std::string before = readAll(file);
  ASSERT_EQ(table.save(), "");
  EXPECT_EQ(readAll(file), before);
}

TEST_F(SchemeTableTest, AddEditCopyAndDeleteAreSavedAndReadBack) {
  // The shipped file holds two schemes, A4 then A3, so at(1) is A3, which becomes the base for the
  // new A2.
  ASSERT_EQ(table.size(), 2u);
  PlotScheme a2 = table.at(1);
  a2.ProjectName = u"A2";
  a2.BlockName = u"A2图框";
  EXPECT_EQ(table.add(a2), "");
  // add refuses a second scheme with a name already used, and also a scheme with zero copies.
  EXPECT_NE(table.add(a2), "") << "a second scheme of one name";
  PlotScheme noCopies = a2;
  noCopies.ProjectName = u"B";
  noCopies.NumberOfCopies = 0;
  EXPECT_NE(table.add(noCopies), "");

  PlotScheme edited = table.at(0);
  edited.NumberOfCopies = 3;
  EXPECT_EQ(table.replace(0, edited), "");
  edited.ProjectName = u"a3";  // another scheme's name, in other letters
  // replace accepts a scheme keeping its own name but refuses a name that matches another scheme's
  // name in any letter case.
  EXPECT_NE(table.replace(0, edited), "");

  // copy inserts the copy right after its source and returns its index. Tracing it: the first copy
  // gives [A4, A4 - 副本, A3, A2], and the second gives [A4, A4 - 副本(2), A4 - 副本, A3, A2]. remove(2)
  // then drops the first copy.
  EXPECT_EQ(table.copy(0), 1u);
  EXPECT_EQ(table.at(1).ProjectName, u"A4 - 副本");
  EXPECT_EQ(table.copy(0), 1u);
  EXPECT_EQ(table.at(1).ProjectName, u"A4 - 副本(2)");
  table.remove(2);  // the first copy
  // The table counts as modified from the first change until a successful save.
  EXPECT_TRUE(table.modified());
  ASSERT_EQ(table.save(), "");
  EXPECT_FALSE(table.modified());

  SchemeTable back;
  std::string problem;
  ASSERT_TRUE(back.load(file.string(), problem)) << problem;
  std::vector<Text> names;
  for (std::size_t i = 0; i < back.size(); ++i) names.push_back(back.at(i).ProjectName);
  EXPECT_EQ(names, (std::vector<Text>{u"A4", u"A4 - 副本(2)", u"A3", u"A2"}));
  EXPECT_EQ(back.at(0).NumberOfCopies, 3);
  EXPECT_EQ(back.at(3).BlockName, u"A2图框");
}

// A file that does not parse makes load return false with a problem naming the file, and leaves
// the table empty.
TEST_F(SchemeTableTest, ABrokenFileIsToldAndNothingIsRead) {
  std::ofstream(file, std::ios::trunc) << "<Root><Values>";
  SchemeTable broken;
  std::string problem;
  EXPECT_FALSE(broken.load(file.string(), problem));
  EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
  EXPECT_EQ(broken.size(), 0u);
}

// --- Batch plot on the real host -----------------------------------------------------------------

class BatchRunTest : public testing::AttachedHostTest {
 protected:
  void SetUp() override {
    AttachedHostTest::SetUp();
    // If the attached host could not be set up, the rest of the setup is skipped.
    if (HasFatalFailure()) return;
    fs::create_directories(dir / "tmp");
    ::setenv("TMP", (dir / "tmp").c_str(), 1);
    std::string problem;
    ASSERT_TRUE(schemes.load(std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml", problem));
    choices.outputFolder = (dir / "out").string();
    choices.pdfMode = 1;
    const fs::path frame = fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/frames_r12.dxf";
    for (const char* name : {"a.dxf", "b.dxf"}) fs::copy_file(frame, dir / name);
    // broken.dxf has a coordinate that is not a number, so it is the row that must fail between
    // two good ones.
    write("broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
    // Every yield moves the clock a second: the kernel's times then show in its labels.
    setClockSource([this] { return Date{start.serial + ticks / 86400.0}; });
  }
  void TearDown() override {
    // The clock and TMP are reset before the base class's teardown, in the reverse order of SetUp.
    setClockSource(nullptr);
    ::unsetenv("TMP");
    AttachedHostTest::TearDown();
  }

  // The labels go to the batch as Variants wrapping the fixture's MemoryLabels. The fixture keeps
  // the shared pointers, so the test can read the captions after the run.
  PlotBars bars() {
    PlotBars b;
    b.drawingBar = drawingBar;
    b.batchBar = batchBar;
    b.drawingLabel = Variant(ObjectRef(drawingTime));
    b.batchLabel = Variant(ObjectRef(batchTime));
    b.elapsedLabel = Variant(ObjectRef(elapsed));
    return b;
  }

  SchemeTable schemes;
  PlotChoices choices;
  DrawingList list;
  // The clock reads start plus ticks/86400 days, and a date serial counts days, so each tick adds
  // one second: 90 ticks read as 9:01:30.
  Date start = dateFromParts(2026, 5, 1, 9, 0, 0);
  long ticks = 0;
  // The window's kind of picture, at the size of its bars.
  std::shared_ptr<RasterPicture> drawingBar = std::make_shared<RasterPicture>(200, 20, 0);
  std::shared_ptr<RasterPicture> batchBar = std::make_shared<RasterPicture>(200, 20, 0);
  std::shared_ptr<MemoryLabel> drawingTime = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> batchTime = std::make_shared<MemoryLabel>();
  std::shared_ptr<MemoryLabel> elapsed = std::make_shared<MemoryLabel>();
};

// The broken drawing sits between the two good ones. The run must go on past it, giving 2 plotted
// and 1 failed, with one result for each row. Each yield adds one tick.
TEST_F(BatchRunTest, EachRowGetsItsResultAndTheSummaryNamesTheOutputFolder) {
  list.addPaths({fromUtf8((dir / "a.dxf").string()), fromUtf8((dir / "broken.dxf").string()),
                 fromUtf8((dir / "b.dxf").string())});
  BatchRun run(session, list, schemes, choices);
  PlotBars b = bars();
  BatchSummary summary = run.run(b, [&] { ++ticks; });

  EXPECT_EQ(summary.problem, "");
  EXPECT_EQ(summary.plotted, 2u);
  EXPECT_EQ(summary.failed, 1u);
  EXPECT_FALSE(summary.cancelled);
  EXPECT_EQ(summary.folders, std::vector<std::string>{(dir / "out").string()});
  EXPECT_EQ(testing::pageCount(dir / "out" / "a.pdf"), 1);
  EXPECT_EQ(testing::pageCount(dir / "out" / "b.pdf"), 1);
  ASSERT_TRUE(list.result(0) && list.result(1) && list.result(2));
  EXPECT_TRUE(list.result(0)->plotted);
  EXPECT_EQ(list.result(0)->frames, 1);
  EXPECT_EQ(list.result(0)->outputs, std::vector<std::string>{(dir / "out" / "a.pdf").string()});
  EXPECT_FALSE(list.result(1)->plotted);
  EXPECT_NE(list.result(1)->reason.find("broken.dxf"), std::string::npos) << list.result(1)->reason;
  EXPECT_TRUE(list.result(2)->plotted);

  // The kernel painted its times from the moved clock; the summary took the same clock.
  EXPECT_GT(ticks, 0);
  // The summary uses the same clock, so the elapsed seconds equal the number of yields.
  EXPECT_EQ(summary.elapsedSeconds, ticks);
  EXPECT_EQ(elapsed->Caption().size(), 8u) << toUtf8(elapsed->Caption());  // hh:mm:ss
  EXPECT_FALSE(batchTime->Caption().empty());
  // The batch bar is painted to its right end, the drawing bar too.
  const Long unpainted = RasterPicture(200, 20, 0).pixel(199, 2);
  EXPECT_NE(batchBar->pixel(199, 2), unpainted);
  EXPECT_NE(drawingBar->pixel(199, 2), unpainted);
  EXPECT_NE(summaryText(summary).find((dir / "out").string()), std::string::npos);
  EXPECT_NE(summaryText(summary).find("2 张出图完成"), std::string::npos) << summaryText(summary);
}

// The cancel comes at the first yield, during a.dxf. That drawing's frame is finished and its PDF
// kept, but the row counts as stopped, not plotted or failed, and b.dxf gets no result.
TEST_F(BatchRunTest, ACancelStopsAfterTheFrameInHandAndKeepsWhatWasMade) {
  list.addPaths({fromUtf8((dir / "a.dxf").string()), fromUtf8((dir / "b.dxf").string())});
  BatchRun run(session, list, schemes, choices);
  PlotBars b = bars();
  // Asked at the first yield, as Esc in the window would be.
  BatchSummary summary = run.run(b, [&] { run.cancel(); });
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.stopped, 1u);
  EXPECT_EQ(summary.plotted + summary.failed, 0u);
  ASSERT_TRUE(list.result(0).has_value());
  EXPECT_TRUE(list.result(0)->cancelled);
  EXPECT_EQ(list.result(0)->outputs, std::vector<std::string>{(dir / "out" / "a.pdf").string()});
  EXPECT_FALSE(list.result(1).has_value()) << "the second drawing was not begun";
  EXPECT_FALSE(fs::exists(dir / "out" / "b.pdf"));
  // The frame in hand was finished and kept.
  EXPECT_EQ(testing::pageCount(dir / "out" / "a.pdf"), 1);
  EXPECT_NE(summaryText(summary).find("已取消"), std::string::npos);
}

TEST_F(BatchRunTest, NothingStartsWithoutDrawingsOrWithOptionsTheKernelWouldRefuse) {
  BatchRun empty(session, list, schemes, choices);
  PlotBars b = bars();
  // An empty list is refused with a problem. So is a sheet order of a single item, 9, in the
  // second run. Neither run creates the output folder.
  EXPECT_NE(empty.run(b, [] {}).problem, "");
  list.addPaths({fromUtf8((dir / "a.dxf").string())});
  choices.arrange = "9";
  BatchRun refused(session, list, schemes, choices);
  EXPECT_NE(refused.run(b, [] {}).problem, "");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace vel::app::gui
