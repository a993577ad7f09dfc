// The batch plot through its export on the real host, with the PDF objects on Ghostscript and
// qpdf: what lands in the output folder for each route and mode, cancels and failures.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kernel_fixture.h"
#include "pdf_tools.h"
#include "vel/pdf_classes.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/raster_picture.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using core::AppRef;
using core::DocRef;
using core::PictureBoxRef;

// A row of A4 portrait frames (block A4a of the shipped A4 scheme), left to right, each with a
// DWGNO attribute holding `values[k]` and the text SHEET-k+1 inside. An empty value leaves the
// attribute out. Block `block` may name a frame of no scheme.
std::string framesDxf(const std::vector<std::string>& values, const std::string& block = "A4a") {
  std::string d =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$HANDSEED\n5\nFFFF\n0\nENDSEC\n";
  d += "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\n" + block + "\n70\n2\n10\n0\n20\n0\n30\n0\n";
  auto line = [&](double x1, double y1, double x2, double y2) {
    d += "0\nLINE\n8\n0\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
         std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
  };
  line(0, 0, 210, 0);
  line(210, 0, 210, 297);
  line(210, 297, 0, 297);
  line(0, 297, 0, 0);
  d += "0\nATTDEF\n8\n0\n10\n150\n20\n10\n40\n5\n1\n\n3\nDWGNO\n2\nDWGNO\n70\n0\n";
  d += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  int handle = 0x100;
  for (std::size_t k = 0; k < values.size(); ++k) {
    double x = 250.0 * static_cast<double>(k);
    char h[16];
    std::snprintf(h, sizeof h, "%X", handle++);
    d += "0\nINSERT\n5\n" + std::string(h) + "\n8\n0\n" + (values[k].empty() ? "" : "66\n1\n") +
         "2\n" + block + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
    if (!values[k].empty()) {
      std::snprintf(h, sizeof h, "%X", handle++);
      d += "0\nATTRIB\n5\n" + std::string(h) + "\n8\n0\n10\n" + std::to_string(x + 150) +
           "\n20\n10\n40\n5\n1\n" + values[k] + "\n2\nDWGNO\n70\n0\n0\nSEQEND\n8\n0\n";
    }
    std::snprintf(h, sizeof h, "%X", handle++);
    d += "0\nTEXT\n5\n" + std::string(h) + "\n8\n0\n10\n" + std::to_string(x + 30) +
         "\n20\n200\n40\n8\n1\nSHEET-" + std::to_string(k + 1) + "\n";
  }
  return d + "0\nENDSEC\n0\nEOF\n";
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

  AppRef app;
  DocRef doc;
  VArray<PlotScheme> schemes;
  PlotOptions options;
  fs::path out, tmp;
  std::string searchPath;
};

TEST_F(BatchPlotTest, OnePdfPerDrawingHoldsEveryFrameInSheetOrder) {
  options.PdfMode = 1;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"S-1", "S-2", "S-3"}))), kTrue);
  fs::path merged = out / "Plan.pdf";
  ASSERT_EQ(pageCount(merged), 3);
  for (int page = 1; page <= 3; ++page)
    EXPECT_NE(pageText(merged, page).find("SHEET-" + std::to_string(page)), std::string::npos);
  // The members and their folder are gone, and the drawing was closed without saving.
  EXPECT_FALSE(fs::exists(tmp / "bpTmp0"));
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
  EXPECT_FALSE(fs::exists(tmp / "bpTmp0.plt"));
}

TEST_F(BatchPlotTest, RunsOfAnAttributeValueMakeOnePdfEach) {
  options.PdfMode = 2;
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"A", "A", "B", "A"}))), kTrue);
  // The last run of A (frame 4) replaced the first (frames 1 and 2), which became the backup.
  EXPECT_EQ(pageCount(out / "A.pdf"), 1);
  EXPECT_NE(pageText(out / "A.pdf", 1).find("SHEET-4"), std::string::npos);
  EXPECT_EQ(pageCount(out / "A.pdf.bak"), 2);
  EXPECT_EQ(pageCount(out / "B.pdf"), 1);
  EXPECT_NE(pageText(out / "B.pdf", 1).find("SHEET-3"), std::string::npos);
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

TEST_F(BatchPlotTest, FrameOfNoSchemeEndsTheRunWithTheFailureShown) {
  options.ToFile = 1;
  // Frame detection trims the names of a scheme and finds the frame; looking up its scheme by
  // the untrimmed names finds none.
  schemes[0].BlockName = u"A4a; Z9";
  ASSERT_EQ(plot(write("Plan.dxf", framesDxf({"A"}, "Z9"))), kFalse);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"下标越界");
  EXPECT_EQ(boxes->shown()[0].title, u"错误：");
  EXPECT_EQ(boxes->shown()[0].style, mb::kOkOnly | mb::kCritical);
  EXPECT_EQ(openDocuments(), 0);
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
}

TEST_F(BatchPlotTest, CancelPlotOnlyStopsForMinusOne) {
  options.PdfMode = 0;
  setEventPump([] { CancelPlot(1); });
  EXPECT_EQ(plot(write("Plan.dxf", framesDxf({"1", "2"}))), kTrue);
  EXPECT_TRUE(fs::exists(out / "Plan-002.pdf"));
}

TEST_F(BatchPlotTest, WithoutTheConverterThePrinterHelperIsStartedAndItsFailureShown) {
  options.PdfMode = 0;
  unregisterClass(u"PdfDistiller.PdfDistiller.1");
  // The save-dialog helper is not installed beside the tests: starting it fails and takes the
  // general failure path.
  ::setenv("PATH", dir.c_str(), 1);
  EXPECT_EQ(plot(write("Plan.dxf", framesDxf({"1"}))), kFalse);
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(openDocuments(), 0);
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
