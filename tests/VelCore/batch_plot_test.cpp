// The batch plot through its export on the real host, with the PDF objects on Ghostscript and
// qpdf: what lands in the output folder for each route and mode, cancels and failures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "pdf_tools.h"
#include "vel/pdf_classes.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/raster_picture.h"
#include "vel/platform/save_dialog.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using core::AppRef;
using core::DocRef;
using core::PictureBoxRef;

// One frame of a test drawing: its block and its DWGNO attribute (empty: none).
struct Sheet {
  std::string block;
  std::string value;
};

// A row of frames, left to right, each with the text SHEET-k+1 inside. Blocks A3a (297 x 420) and
// A4a (210 x 297) are the shipped schemes' portrait frames; any other name is drawn as A4a and may
// name a frame of no scheme.
std::string sheetsDxf(const std::vector<Sheet>& sheets) {
  auto sizeOf = [](const std::string& block) {
    return block.starts_with("A3") ? std::pair{297.0, 420.0} : std::pair{210.0, 297.0};
  };
  std::string d =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\nFFFF\n0\nENDSEC\n";
  d += "0\nSECTION\n2\nBLOCKS\n";
  auto line = [&](double x1, double y1, double x2, double y2) {
    d += "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
         std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
  };
  std::vector<std::string> defined;
  for (const Sheet& sheet : sheets) {
    if (std::find(defined.begin(), defined.end(), sheet.block) != defined.end()) continue;
    defined.push_back(sheet.block);
    auto [w, h] = sizeOf(sheet.block);
    d += "0\nBLOCK\n8\n0\n2\n" + sheet.block + "\n70\n2\n10\n0\n20\n0\n30\n0\n";
    line(0, 0, w, 0);
    line(w, 0, w, h);
    line(w, h, 0, h);
    line(0, h, 0, 0);
    d += "0\nATTDEF\n8\n0\n10\n150\n20\n10\n40\n5\n1\n\n3\nDWGNO\n2\nDWGNO\n70\n0\n";
    d += "0\nENDBLK\n8\n0\n";
  }
  d += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int handle = 0x100;
  double x = 0;
  for (std::size_t k = 0; k < sheets.size(); ++k) {
    const std::string& value = sheets[k].value;
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle++);
    d += "0\nINSERT\n5\n" + std::string(h) + "\n8\n0\n" + (value.empty() ? "" : "66\n1\n") + "2\n" +
         sheets[k].block + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
    if (!value.empty()) {
      std::snprintf(h, sizeof h, "%X", handle++);
      d += "0\nATTRIB\n5\n" + std::string(h) + "\n8\n0\n10\n" + std::to_string(x + 150) +
           "\n20\n10\n40\n5\n1\n" + value + "\n2\nDWGNO\n70\n0\n0\nSEQEND\n8\n0\n";
    }
    std::snprintf(h, sizeof h, "%X", handle++);
    d += "0\nTEXT\n5\n" + std::string(h) + "\n8\n0\n10\n" + std::to_string(x + 30) +
         "\n20\n200\n40\n8\n1\nSHEET-" + std::to_string(k + 1) + "\n";
    x += sizeOf(sheets[k].block).first + 40;
  }
  return d + "0\nENDSEC\n0\nEOF\n";
}

// A row of frames of one block, each with a DWGNO attribute holding `values[k]`.
std::string framesDxf(const std::vector<std::string>& values, const std::string& block = "A4a") {
  std::vector<Sheet> sheets;
  for (const std::string& value : values) sheets.push_back({block, value});
  return sheetsDxf(sheets);
}

class BatchPlotTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    pdf::registerPdfClasses();
    out = dir / "out";
    fs::create_directories(out);
    tmp = dir / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMP", tmp.c_str(), 1);
    if (const char* path = std::getenv("PATH")) searchPath = path;
    if (const char* home = std::getenv("HOME")) homeFolder = home;
    ::setenv("HOME", dir.c_str(), 1);  // where a device writes what it plots
    ReadXmlFile(schemes, std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml");
    options.ArrangeText = "0;0;3";
    options.NameRule = "<Att:DWGNO>";
    options.OutputFolder = out.string();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
    doc->Close(kFalse);  // the new drawing the attachment made; each test opens its own
  }
  void TearDown() override {
    setEventPump(nullptr);
    CancelPlot(0);
    pdf::registerPdfClasses();
    ::unsetenv("TMP");
    ::setenv("PATH", searchPath.c_str(), 1);
    ::setenv("HOME", homeFolder.c_str(), 1);
    KernelTest::TearDown();
  }

  // Opens the drawing and plots it as the main program does, without progress controls.
  VBool plot(const std::string& path, const std::string& pdfPrinter = "Adobe PDF") {
    EXPECT_EQ(OpenAcadDoc(app, doc, path), kTrue);
    PictureBoxRef none;
    Variant noLabel;
    return BatchPlot(app, schemes, options, pdfPrinter, none, noLabel, none, noLabel, noLabel, 0, 1,
                     Variant(nowAsDate()));
  }

  Long openDocuments() { return app->Documents()->Count(); }

  // Every message box shown, one after another.
  std::string shownText() const {
    std::string text;
    for (const auto& box : boxes->shown()) text += toUtf8(box.prompt) + "\n";
    return text;
  }

  // What batch plots keep below TMP (the converter keeps a folder of its own there).
  std::vector<fs::path> batchTemporaries() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(tmp))
      if (entry.path().lexically_relative(tmp).string().starts_with("bpTmp"))
        found.push_back(entry.path());
    return found;
  }

  // The A4 scheme's frames go to the PNG device: plotted to a file they make no PostScript, so
  // the converter makes no PDF of them.
  void a4FramesToPng() {
    schemes[0].PrinterName = u"Velora PNG";
    schemes[0].PaperCanonicalName = u"ISO_full_bleed_A4_(210.00_x_297.00_MM)";
  }

  AppRef app;
  DocRef doc;
  VArray<PlotScheme> schemes;
  PlotOptions options;
  fs::path out, tmp;
  std::string searchPath, homeFolder;
};

TEST_F(BatchPlotTest, OnePdfPerDrawingHoldsEveryFrameInSheetOrder) {
  options.PdfMode = 1;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"S-1", "S-2", "S-3"}))), kTrue);
  fs::path merged = out / "Plan.pdf";
  ASSERT_EQ(pageCount(merged), 3);
  for (int page = 1; page <= 3; ++page)
    EXPECT_NE(pageText(merged, page).find("SHEET-" + std::to_string(page)), std::string::npos);
  // The members and their folder are gone, and the drawing was closed without saving.
  EXPECT_TRUE(batchTemporaries().empty());
  EXPECT_EQ(openDocuments(), 0);
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(BatchPlotTest, OnePdfPerFrameNumberedAfterTheDrawing) {
  options.PdfMode = 0;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"A", "B"}))), kTrue);
  EXPECT_EQ(pageCount(out / "Plan-001.pdf"), 1);
  EXPECT_NE(pageText(out / "Plan-002.pdf", 1).find("SHEET-2"), std::string::npos);
  // The converter's log and the shared temporary plot file are cleaned away.
  EXPECT_FALSE(fs::exists(out / "Plan-001.log"));
  EXPECT_TRUE(batchTemporaries().empty());
}

// A later run of a value already written goes onto the end of its PDF: nothing the batch wrote is
// replaced by a later step of it.
TEST_F(BatchPlotTest, RunsOfAnAttributeValueMakeOnePdfEach) {
  options.PdfMode = 2;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"A", "A", "B", "A"}))), kTrue);
  ASSERT_EQ(pageCount(out / "A.pdf"), 3);
  for (auto [page, sheet] : {std::pair{1, 1}, {2, 2}, {3, 4}})
    EXPECT_NE(pageText(out / "A.pdf", page).find("SHEET-" + std::to_string(sheet)),
              std::string::npos)
        << "page " << page;
  EXPECT_FALSE(fs::exists(out / "A.pdf.bak"));
  EXPECT_EQ(pageCount(out / "B.pdf"), 1);
  EXPECT_NE(pageText(out / "B.pdf", 1).find("SHEET-3"), std::string::npos);
  EXPECT_TRUE(batchTemporaries().empty());
}

// What an earlier batch left is kept as one ".bak" (the older backup goes), or deleted with
// Overwrite, in every PDF mode as on the plot-file route; what this batch writes is never the
// backup.
TEST_F(BatchPlotTest, AnOutputOfAnEarlierBatchIsKeptAsOneBackupUnlessOverwriting) {
  struct Case {
    Integer mode;
    const char* output;
    VBool overwrite;
  } cases[] = {
      {0, "Plan-001.pdf", kFalse}, {0, "Plan-001.pdf", kTrue}, {1, "Plan.pdf", kFalse},
      {1, "Plan.pdf", kTrue},      {2, "A.pdf", kFalse},       {2, "A.pdf", kTrue},
  };
  std::string drawing = write("Plan.dxf", framesDxf({"A", "B", "A"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.overwrite ? " overwritten" : " kept"));
    fs::remove_all(out);
    fs::create_directories(out);
    std::ofstream(out / c.output) << "earlier batch";
    std::ofstream(out / (std::string(c.output) + ".bak")) << "older backup";
    options.PdfMode = c.mode;
    options.Overwrite = c.overwrite;
    ASSERT_EQ(plot(drawing), kTrue) << shownText();
    EXPECT_GE(pageCount(out / c.output), 1);
    std::ifstream backup(out / (std::string(c.output) + ".bak"));
    std::string kept((std::istreambuf_iterator<char>(backup)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, c.overwrite ? "older backup" : "earlier batch");
  }
}
TEST_F(BatchPlotTest, AttributeValuesCannotNameFilesOutsideTheOutputFolder) {
  options.PdfMode = 2;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"../escape", "", ".."}))), kTrue);
  EXPECT_FALSE(fs::exists(dir / "escape.pdf"));
  EXPECT_EQ(pageCount(out / ".._escape.pdf"), 1);
  EXPECT_EQ(pageCount(out / "Plan.pdf"), 1);  // no attribute: the drawing's name
  EXPECT_EQ(pageCount(out / "_.pdf"), 1);
}

TEST_F(BatchPlotTest, PlotFilesAreNumberedAndKeepOneBackup) {
  options.ToFile = 1;
  std::string drawing = write("Plan.dxf", framesDxf({"A", "B"}));
  ASSERT_EQ(plot(drawing), kTrue);
  ASSERT_TRUE(fs::exists(out / "Plan-001.plt"));
  ASSERT_TRUE(fs::exists(out / "Plan-002.plt"));
  std::ofstream(out / "Plan-001.plt.bak") << "old backup";
  ASSERT_EQ(plot(drawing), kTrue);
  EXPECT_TRUE(fs::exists(out / "Plan-001.plt"));
  // The older backup is gone; the file of the first run is the backup now.
  EXPECT_GT(fs::file_size(out / "Plan-001.plt.bak"), 100u);
  EXPECT_FALSE(fs::exists(out / "Plan-001.plt.bak.bak"));

  options.Overwrite = kTrue;
  ASSERT_EQ(plot(drawing), kTrue);
  EXPECT_TRUE(fs::exists(out / "Plan-002.plt.bak"));  // from the second run, left alone
}

TEST_F(BatchPlotTest, DrawingWithoutFramesIsDoneAndClosed) {
  options.PdfMode = 1;
  ASSERT_EQ(plot(write("Empty.dxf", framesDxf({}))), kTrue);
  EXPECT_TRUE(fs::is_empty(out));
  EXPECT_EQ(openDocuments(), 0);
}

// An A3 frame left of an A4 frame whose scheme is not found (its frame names have a blank after
// the ";", which frame detection trims and the scheme lookup does not) or whose device is unknown:
// on either route the A4 frame is not plotted, least of all with the A3 frame's settings, and
// the drawing fails naming it.
TEST_F(BatchPlotTest, AFrameThatCannotBeSetUpIsNotPlottedAndNamed) {
  struct Case {
    const char* what;
    bool toFile;
    bool unknownDevice;  // else no scheme
    const char* reason;
  } cases[] = {
      {"PDF, no scheme", false, false, "没有哪个打印方案列出这种图框"},
      {"plot file, no scheme", true, false, "没有哪个打印方案列出这种图框"},
      {"PDF, unknown device", false, true, "没有这个绘图设备"},
      {"plot file, unknown device", true, true, "没有这个绘图设备"},
  };
  std::string drawing = write("Plan.dxf", sheetsDxf({{"A3a", "1"}, {"A4a", "2"}, {"A3a", "3"}}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadXmlFile(schemes, std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml");
    if (c.unknownDevice)
      schemes[0].PrinterName = u"No Such Plotter";
    else
      schemes[0].BlockName = u"A4b; A4a";
    options.ToFile = c.toFile ? 1 : 0;
    fs::remove_all(out);
    fs::create_directories(out);
    boxes->clear();

    ASSERT_EQ(plot(drawing), kFalse);
    const char* ext = c.toFile ? ".plt" : ".pdf";
    EXPECT_TRUE(fs::exists(out / (std::string("Plan-001") + ext)));
    EXPECT_FALSE(fs::exists(out / (std::string("Plan-002") + ext)));
    EXPECT_TRUE(fs::exists(out / (std::string("Plan-003") + ext)));  // the run went on
    if (!c.toFile) {
      EXPECT_EQ(pageCount(out / "Plan-003.pdf"), 1);
    }
    ASSERT_EQ(boxes->shown().size(), 1u);
    std::string text = shownText();
    EXPECT_NE(text.find("Plan.dxf"), std::string::npos) << text;
    EXPECT_NE(text.find("第 2 张图框（A4a）"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(text.find("第 1 张"), std::string::npos) << text;
    EXPECT_EQ(boxes->shown()[0].title, u"错误：");
    EXPECT_EQ(boxes->shown()[0].style, mb::kOkOnly | mb::kCritical);
    EXPECT_EQ(openDocuments(), 0);
  }
}

// A frame whose PDF the converter did not make (its device writes no PostScript) fails the
// drawing, named with the file it was to be in; the other frames' PDFs are made and merged.
// With an empty PDF printer name every device takes the PDF route.
TEST_F(BatchPlotTest, AFrameWhosePdfWasNotMadeFailsTheDrawingAndTheRestIsKept) {
  a4FramesToPng();
  std::string drawing = write("Plan.dxf", sheetsDxf({{"A3a", "1"}, {"A4a", "2"}, {"A3a", "3"}}));

  options.PdfMode = 1;
  ASSERT_EQ(plot(drawing, ""), kFalse);
  ASSERT_EQ(pageCount(out / "Plan.pdf"), 2);
  EXPECT_NE(pageText(out / "Plan.pdf", 1).find("SHEET-1"), std::string::npos);
  EXPECT_NE(pageText(out / "Plan.pdf", 2).find("SHEET-3"), std::string::npos);
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string text = shownText();
  EXPECT_NE(text.find("第 2 张图框（A4a）"), std::string::npos) << text;
  EXPECT_NE(text.find((out / "Plan.pdf").string()), std::string::npos) << text;
  EXPECT_TRUE(batchTemporaries().empty());
  EXPECT_EQ(openDocuments(), 0);

  boxes->clear();
  options.PdfMode = 0;
  ASSERT_EQ(plot(drawing, ""), kFalse);
  EXPECT_EQ(pageCount(out / "Plan-001.pdf"), 1);
  EXPECT_FALSE(fs::exists(out / "Plan-002.pdf"));
  EXPECT_EQ(pageCount(out / "Plan-003.pdf"), 1);
  text = shownText();
  EXPECT_NE(text.find("第 2 张图框（A4a）"), std::string::npos) << text;
  EXPECT_NE(text.find((out / "Plan-002.pdf").string()), std::string::npos) << text;
  EXPECT_TRUE(batchTemporaries().empty());
}

// The route is chosen per frame: PDF frames before a last frame of another device are merged
// all the same, and a run of PDF frames does not begin with the first frame of the drawing.
TEST_F(BatchPlotTest, EachFrameTakesTheRouteOfItsOwnDevice) {
  a4FramesToPng();
  options.PdfMode = 1;
  ASSERT_EQ(
      plot(write("Plan.dxf", sheetsDxf({{"A4a", "1"}, {"A3a", "2"}, {"A3a", "3"}, {"A4a", "4"}}))),
      kTrue)
      << shownText();
  ASSERT_EQ(pageCount(out / "Plan.pdf"), 2);
  EXPECT_NE(pageText(out / "Plan.pdf", 1).find("SHEET-2"), std::string::npos);
  EXPECT_NE(pageText(out / "Plan.pdf", 2).find("SHEET-3"), std::string::npos);
  // The device wrote the A4 frames where it keeps its plots.
  EXPECT_TRUE(fs::exists(dir / "Velora" / "Plan-Model.png"));
  EXPECT_TRUE(fs::exists(dir / "Velora" / "Plan-Model-2.png"));
}

TEST_F(BatchPlotTest, AMergeThatFailsFailsTheDrawingNamingItsFramesAndTarget) {
  options.PdfMode = 1;
  unregisterClass(u"AcroExch.App");
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2"}))), kFalse);
  EXPECT_FALSE(fs::exists(out / "Plan.pdf"));
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string text = shownText();
  EXPECT_NE(text.find("第 1、2 张图框"), std::string::npos) << text;
  EXPECT_NE(text.find((out / "Plan.pdf").string()), std::string::npos) << text;
  EXPECT_TRUE(batchTemporaries().empty());
  EXPECT_EQ(openDocuments(), 0);
}

// Members that an earlier or another batch left below TMP, under the names batches once shared,
// are never merged; each batch works in a folder of its own and removes it, however it ends.
TEST_F(BatchPlotTest, TemporaryFilesOfOtherBatchesAreNeverMerged) {
  std::string stale = framesDxf({"1"});
  stale.replace(stale.find("SHEET-"), 6, "STALE-");
  ASSERT_EQ(plot(write("Old.dxf", stale)), kTrue);
  fs::create_directories(tmp / "bpTmp0");
  for (const char* name : {"1.pdf", "2.pdf", "3.pdf"})
    fs::copy_file(out / "Old-001.pdf", tmp / "bpTmp0" / name);

  // The first frame's PDF is not made: its number is the next frame's.
  a4FramesToPng();
  options.PdfMode = 1;
  ASSERT_EQ(plot(write("Plan.dxf", sheetsDxf({{"A4a", "1"}, {"A3a", "2"}})), ""), kFalse);
  ASSERT_EQ(pageCount(out / "Plan.pdf"), 1);
  EXPECT_NE(pageText(out / "Plan.pdf", 1).find("SHEET-2"), std::string::npos);
  // The other batch's folder and members, untouched; nothing of this batch's.
  EXPECT_EQ(batchTemporaries().size(), 4u);
}
TEST_F(BatchPlotTest, NoDocumentShowsTheMessageAndTouchesNothing) {
  PictureBoxRef none;
  Variant noLabel;
  EXPECT_EQ(BatchPlot(app, schemes, options, "Adobe PDF", none, noLabel, none, noLabel, noLabel, 0,
                      1, Variant(nowAsDate())),
            kFalse);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"获取文档失败！");
  EXPECT_EQ(boxes->shown()[0].title, u"错误：");
}

TEST_F(BatchPlotTest, CancelFinishesTheFrameMergesWhatWasMadeAndKeepsTheDrawingOpen) {
  options.PdfMode = 1;
  int yields = 0;
  // Two yields a frame: after its output and after the progress; cancel during the third.
  setEventPump([&] {
    if (++yields == 5) CancelPlot(kTrue);
  });
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2", "3", "4", "5"}))), kFalse);
  EXPECT_EQ(pageCount(out / "Plan.pdf"), 3);
  EXPECT_EQ(openDocuments(), 1);
  EXPECT_TRUE(boxes->shown().empty());
  EXPECT_TRUE(batchTemporaries().empty());
}

// The next frame is drawn while the frame before is converted, yet a frame is told done, and the
// user interface has its turn, only once its PDF is there; a conversion that fails is told for
// its own frame, and the frames after it are made.
TEST_F(BatchPlotTest, AFrameIsDoneWhenItsPdfIsThereInSheetOrder) {
  a4FramesToPng();
  options.PdfMode = 0;
  std::vector<std::string> madeWhenDone;
  int yields = 0;
  setEventPump([&] {
    // The yield after each frame's output, not the one after its progress or after the loop.
    if (++yields % 2 == 0 || yields > 8) return;
    std::string made;
    for (int k = 1; k <= 4; ++k)
      if (fs::exists(out / ("Plan-00" + std::to_string(k) + ".pdf"))) made += std::to_string(k);
    madeWhenDone.push_back(made);
  });
  ASSERT_EQ(
      plot(write("Plan.dxf", sheetsDxf({{"A3a", "1"}, {"A4a", "2"}, {"A3a", "3"}, {"A3a", "4"}})),
           ""),
      kFalse);
  EXPECT_EQ(madeWhenDone, (std::vector<std::string>{"1", "1", "13", "134"}));
  EXPECT_NE(pageText(out / "Plan-004.pdf", 1).find("SHEET-4"), std::string::npos);
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string text = shownText();
  EXPECT_NE(text.find("第 2 张图框（A4a）"), std::string::npos) << text;
  EXPECT_NE(text.find((out / "Plan-002.pdf").string()), std::string::npos) << text;
  EXPECT_EQ(text.find("第 3 张"), std::string::npos) << text;
  EXPECT_TRUE(batchTemporaries().empty());
}

// A cancel made while frame 3 is converted and frame 4 drawn: the engine waits for frame 3, which
// is then done, merges exactly frames 1 to 3 and tells nothing of frame 4.
TEST_F(BatchPlotTest, CancelWaitsForTheConversionInFlightAndMergesTheFramesDone) {
  options.PdfMode = 1;
  int yields = 0;
  setEventPump([&] {
    if (++yields == 4) CancelPlot(kTrue);  // after frame 2's progress
  });
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2", "3", "4", "5"}))), kFalse);
  EXPECT_EQ(yields, 5);  // frame 3's output, then the stop
  ASSERT_EQ(pageCount(out / "Plan.pdf"), 3);
  EXPECT_NE(pageText(out / "Plan.pdf", 3).find("SHEET-3"), std::string::npos);
  EXPECT_TRUE(boxes->shown().empty());
  EXPECT_TRUE(batchTemporaries().empty());
  EXPECT_EQ(openDocuments(), 1);
}

// The converter gives up (-1) on frame 2 while frame 3 is already set up and drawn: frame 2 goes
// to the PDF printer with its own settings. With no display nobody answers the printer, so the
// frames from 2 on are told missing, each with its own PDF.
TEST_F(BatchPlotTest, AConverterThatGivesUpMidwaySendsThatFrameToThePrinter) {
  options.PdfMode = 0;
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::unsetenv("DISPLAY");
  int yields = 0;
  setEventPump([&] {
    if (++yields == 2) unregisterClass(u"PdfDistiller.PdfDistiller.1");
  });
  EXPECT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2", "3"}))), kFalse);
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(pageCount(out / "Plan-001.pdf"), 1);
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string message = toUtf8(boxes->shown()[0].prompt);
  EXPECT_NE(message.find("第 2 张图框（A4a）：没有生成 " + (out / "Plan-002.pdf").string()),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("第 3 张图框（A4a）：没有生成 " + (out / "Plan-003.pdf").string()),
            std::string::npos)
      << message;
  EXPECT_EQ(openDocuments(), 0);
  EXPECT_TRUE(batchTemporaries().empty());
}

TEST_F(BatchPlotTest, CancelPlotOnlyStopsForMinusOne) {
  options.PdfMode = 0;
  setEventPump([] { CancelPlot(1); });
  EXPECT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2"}))), kTrue);
  EXPECT_TRUE(fs::exists(out / "Plan-002.pdf"));
}

// Without the converter the frame would go to the PDF printer, but its save dialog cannot be
// shown: the frame fails at once saying why, and nothing is written where the run did not say
// (a printer that cannot ask writes into the home folder's Velora).
TEST_F(BatchPlotTest, WithoutTheConverterAndNoDialogToShowTheFrameFailsSayingWhy) {
  options.PdfMode = 0;
  unregisterClass(u"PdfDistiller.PdfDistiller.1");
  setSaveDialog(std::make_shared<ScriptedSaveDialog>(
      [](const SaveDialogRequest&) { return SaveDialogAnswer{}; }, u"DISPLAY is not set"));
  ::setenv("PATH", dir.c_str(), 1);
  EXPECT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2"}))), kFalse);
  setSaveDialog(nullptr);
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string message = toUtf8(boxes->shown()[0].prompt);
  for (const char* frame : {"第 1 张图框（A4a）：没有生成 ", "第 2 张图框（A4a）：没有生成 "})
    EXPECT_NE(message.find(frame), std::string::npos) << message;
  EXPECT_NE(message.find("保存对话框无法显示（DISPLAY is not set）"), std::string::npos) << message;
  EXPECT_EQ(message.find("无法启动 VelSaver"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(fs::path(dir) / "Velora"));
  EXPECT_FALSE(fs::exists(out / "Plan-001.pdf"));
  EXPECT_EQ(openDocuments(), 0);
  EXPECT_TRUE(batchTemporaries().empty());
}

// Frames plotted to the PDF printer device itself: each one's dialog says the frame's sheet, so
// that whoever answers can name the file after it.
TEST_F(BatchPlotTest, EachFramesDialogOnThePrinterDeviceSaysItsSheet) {
  auto dialog = std::make_shared<ScriptedSaveDialog>([&](const SaveDialogRequest& asked) {
    std::string name = "sheet-" + std::to_string(asked.sheet);
    return SaveDialogAnswer{SaveDialogAnswer::Outcome::kSaved, fromUtf8((out / name).string()), {}};
  });
  setSaveDialog(dialog);
  VBool done = plot(write("Plan.dxf", framesDxf({"1", "2", "3"})), "no such printer");
  setSaveDialog(nullptr);
  EXPECT_EQ(done, kTrue) << shownText();
  std::vector<Long> sheets;
  for (const SaveDialogRequest& asked : dialog->requests()) sheets.push_back(asked.sheet);
  EXPECT_EQ(sheets, (std::vector<Long>{1, 2, 3}));
  EXPECT_EQ(pageCount(out / "sheet-3.pdf"), 1);
}

TEST_F(BatchPlotTest, BarsAndTimesFollowTheFrames) {
  options.PdfMode = 1;
  auto drawingPicture = std::make_shared<RasterPicture>(200, 20);
  auto batchPicture = std::make_shared<RasterPicture>(200, 20);
  PictureBoxRef drawingBar = drawingPicture, batchBar = batchPicture;
  auto drawingTime = std::make_shared<MemoryLabel>(), batchTime = std::make_shared<MemoryLabel>(),
       elapsed = std::make_shared<MemoryLabel>();
  Variant drawingLabel{ObjectRef(drawingTime)}, batchLabel{ObjectRef(batchTime)},
      elapsedLabel{ObjectRef(elapsed)};
  ASSERT_EQ(OpenAcadDoc(app, doc, write("Plan.dxf", framesDxf({"1", "2", "3"}))), kTrue);
  // The second of two drawings: the batch bar goes from 50 % to 100 %.
  ASSERT_EQ(BatchPlot(app, schemes, options, "Adobe PDF", drawingBar, drawingLabel, batchBar,
                      batchLabel, elapsedLabel, 1, 2, Variant(nowAsDate())),
            kTrue);
  EXPECT_EQ(batchPicture->pixel(195, 2), 0xFF0000);  // the whole batch bar is blue
  EXPECT_EQ(drawingPicture->pixel(5, 2), 0xFFFFFF);  // back to 0 % after the loop
  EXPECT_EQ(drawingTime->Caption(), u"00:00:00");
  EXPECT_EQ(batchTime->Caption(), u"00:00:00");
  EXPECT_EQ(elapsed->Caption().size(), 8u);
  EXPECT_EQ(pageCount(out / "Plan.pdf"), 3);
}

// On the plot-file route the general failure path is armed; on the PDF route, once a group has
// started, the same failure is passed over.
TEST_F(BatchPlotTest, ABarWithoutItsLabelIsAFailureOfTheRun) {
  options.ToFile = 1;
  PictureBoxRef drawingBar = std::make_shared<RasterPicture>(100, 10), none;
  Variant noLabel;
  ASSERT_EQ(OpenAcadDoc(app, doc, write("Plan.dxf", framesDxf({"1", "2"}))), kTrue);
  EXPECT_EQ(BatchPlot(app, schemes, options, "Adobe PDF", drawingBar, noLabel, none, noLabel,
                      noLabel, 0, 1, Variant(nowAsDate())),
            kFalse);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].title, u"错误：");
  EXPECT_TRUE(fs::exists(out / "Plan-001.plt"));
  EXPECT_FALSE(fs::exists(out / "Plan-002.plt"));

  options.ToFile = 0;
  ASSERT_EQ(OpenAcadDoc(app, doc, write("Plan.dxf", framesDxf({"1", "2"}))), kTrue);
  EXPECT_EQ(BatchPlot(app, schemes, options, "Adobe PDF", drawingBar, noLabel, none, noLabel,
                      noLabel, 0, 1, Variant(nowAsDate())),
            kTrue);
  EXPECT_TRUE(fs::exists(out / "Plan-002.pdf"));
}

}  // namespace
}  // namespace vel::testing
