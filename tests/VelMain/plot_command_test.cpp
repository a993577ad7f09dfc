// `velora plot` on the sample drawings with the real host, converter and merger.
#include "VelMain/commands/plot_command.h"

#include "VelMain/commands/frames_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "VelMain/attached_host_fixture.h"
#include "VelMain/plot/plot_report.h"
#include "pdf_tools.h"
#include "pdf_words.h"
#include "vel/pdf_classes.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

class PlotCommandTest : public AttachedHostTest {
 protected:
  void SetUp() override {
    AttachedHostTest::SetUp();
    if (HasFatalFailure()) return;
    job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
    job.outputFolder = (dir / "out").string();
    job.showProgress = false;
    // The batch plot's temporary files have fixed names below TMP; tests run side by side.
    std::filesystem::create_directories(dir / "tmp");
    ::setenv("TMP", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMP");
    AttachedHostTest::TearDown();
  }

  app::PlotJob job;
  std::ostringstream out, err;
};

TEST_F(PlotCommandTest, SamplesBecomeOnePdfEachWithEveryFrame) {
  job.pdfMode = 1;
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf",
                  std::string(VEL_SOURCE_DIR) + "/examples/frames_r2000_gbk.dxf"};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  // The UTF-8 sample's 24 frames and the one inserted from a dynamic block.
  EXPECT_EQ(pageCount(dir / "out" / "frames_r2018_utf8.pdf"), 25);
  EXPECT_EQ(pageCount(dir / "out" / "frames_r2000_gbk.pdf"), 24);
  EXPECT_NE(out.str().find("2 of 2 drawings plotted"), std::string::npos) << out.str();
}

// Each page of the merged PDF is its frame, in sheet order: the frame's drawing number and its
// title (Chinese for most) are text on that page, so the conversion kept the Unicode mapping.
TEST_F(PlotCommandTest, MergedPagesCarryTheirFramesNumbersAndTitlesAsText) {
  const std::string sample = std::string(VEL_SOURCE_DIR) + "/examples/frames_r2000_gbk.dxf";
  app::FramesJob frames;
  frames.schemeFile = job.schemeFile;
  frames.json = true;
  frames.drawings = {sample};
  std::ostringstream json;
  ASSERT_EQ(app::runFrames(session, frames, json, err), 0) << err.str();
  std::vector<std::pair<std::string, std::string>> expected;  // DWGNO, TITLE per frame
  std::regex entry("\"DWGNO\": \"([^\"]+)\".*?\"TITLE\": \"([^\"]+)\"");
  std::string text = json.str();
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
       it != std::sregex_iterator(); ++it)
    expected.emplace_back((*it)[1], (*it)[2]);
  ASSERT_EQ(expected.size(), 24u);

  job.pdfMode = 1;
  job.drawings = {sample};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  fs::path merged = dir / "out" / "frames_r2000_gbk.pdf";
  ASSERT_EQ(pageCount(merged), 24);
  for (std::size_t page = 1; page <= expected.size(); ++page) {
    std::string onPage = pageText(merged, static_cast<int>(page));
    EXPECT_NE(onPage.find(expected[page - 1].first), std::string::npos) << "page " << page;
    EXPECT_NE(onPage.find(expected[page - 1].second), std::string::npos) << "page " << page;
  }
  // Pages keep their own paper: the A4 and A3 schemes' sizes, as the PDF printer reports them.
  std::string info = runCommand("pdfinfo -f 1 -l 24 '" + merged.string() + "'");
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("842 x 1191 pts"), std::string::npos) << info;
}

// An empty PDF printer name sends every device to the PDF route: the drawing's frames are all
// merged, whatever device the last one had, and nothing is left below TMP.
TEST_F(PlotCommandTest, AnEmptyPdfPrinterNameMergesEveryFrame) {
  job.pdfMode = 1;
  job.pdfPrinter = "";
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf"};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_EQ(pageCount(dir / "out" / "frames_r2018_utf8.pdf"), 25);
  for (const auto& entry : fs::directory_iterator(dir / "tmp"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("bpTmp")) << entry.path();
}

// The A4 scheme's device writes no PostScript, so the converter makes no PDF of the A4 frames:
// the run fails, the drawing and each of its A4 frames are named, and the A3 sheets are merged.
TEST_F(PlotCommandTest, FramesWhosePdfWasNotMadeFailTheRunAndAreNamed) {
  std::ifstream shipped(job.schemeFile);
  std::string xml((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  xml.replace(xml.find("Adobe PDF"), 9, "Velora PNG");
  xml.replace(xml.find("<PaperCanonicalName>A4<"), 23,
              "<PaperCanonicalName>ISO_full_bleed_A4_(210.00_x_297.00_MM)<");
  job.schemeFile = write("png-a4.xml", xml);
  job.pdfMode = 1;
  job.pdfPrinter = "";
  const std::string sample = std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf";
  job.drawings = {sample};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  EXPECT_NE(err.str().find(sample + " was not plotted to its end"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("0 of 1 drawing plotted"), std::string::npos) << out.str();
  ASSERT_EQ(boxes->shown().size(), 1u);
  std::string message = toUtf8(boxes->shown()[0].prompt);
  // The sheet order starts with the frame inserted from a dynamic block, an A3 one.
  EXPECT_NE(message.find("第 2 张图框（A4a）"), std::string::npos) << message;
  EXPECT_NE(message.find("第 3 张图框（A4b）"), std::string::npos) << message;
  EXPECT_EQ(message.find("第 1 张"), std::string::npos) << message;
  EXPECT_EQ(message.find("第 4 张"), std::string::npos) << message;
  EXPECT_EQ(pageCount(dir / "out" / "frames_r2018_utf8.pdf"), 13);
}

// A sheet reads as the drawing has it: its title block in the lower right corner, the drawing
// number after its label "图号" on one line, reading left to right.
void expectUpright(const ShownPage& shown) {
  std::optional<WordBox> number = shown.find("[SM]-[0-9][0-9]"), label = shown.find("图号");
  ASSERT_TRUE(number && label);
  EXPECT_GT(number->width(), number->height()) << number->text << " stands on its end";
  EXPECT_LT(label->xMax, number->xMin) << "the label follows " << number->text;
  EXPECT_NEAR(label->yCentre(), number->yCentre(), number->height() / 2);
  EXPECT_GT(number->xCentre(), shown.width / 2) << number->text << " is on the left";
  EXPECT_GT(number->yCentre(), shown.height / 2) << number->text << " is at the top";
}

// The frame's own label "图号" on one line, in the lower right corner.
void expectTitleBlockUpright(const ShownPage& shown) {
  std::optional<WordBox> label = shown.find("图号");
  ASSERT_TRUE(label);
  EXPECT_GT(label->width(), label->height()) << "the label stands on its end";
  EXPECT_GT(label->xCentre(), shown.width / 2) << "the label is on the left";
  EXPECT_GT(label->yCentre(), shown.height / 2) << "the label is at the top";
}

// Whether a plot turns a frame onto its paper (a landscape frame onto the schemes' portrait
// papers with --auto-rotate; every frame by the samples' own rotation of 90° without it; a further
// 180° with --rotate180), every sheet of a merged PDF reads upright, the first one included.
TEST_F(PlotCommandTest, MergedPdfsShowEverySheetUpright) {
  const std::string samples = std::string(VEL_SOURCE_DIR) + "/examples/",
                    mixed = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/mixed_sheets.dxf";
  struct Case {
    const char* what;
    std::vector<std::string> drawings;
    int pdfMode;
    bool autoRotate, rotate180;
    int pages;  // in all the PDFs made
  } cases[] = {
      {"samples",
       {samples + "frames_r2018_utf8.dxf", samples + "frames_r2000_gbk.dxf"},
       1,
       false,
       false,
       49},
      {"samples, auto-rotated",
       {samples + "frames_r2018_utf8.dxf", samples + "frames_r2000_gbk.dxf"},
       1,
       true,
       false,
       49},
      {"A3 and A4 both ways", {mixed}, 1, false, false, 5},
      {"A3 and A4 both ways, auto-rotated", {mixed}, 1, true, false, 5},
      {"A3 and A4 both ways, auto-rotated and upside down", {mixed}, 1, true, true, 5},
      {"a PDF per drawing number: each sheet a first member", {mixed}, 2, true, false, 5},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    job.drawings = c.drawings;
    job.pdfMode = c.pdfMode;
    job.autoRotate = c.autoRotate;
    job.rotate180 = c.rotate180;
    fs::path folder = dir / ("out" + std::to_string(++run));
    job.outputFolder = folder.string();
    ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".pdf") continue;
      std::vector<ShownPage> shown = shownPages(entry.path());
      EXPECT_EQ(static_cast<int>(shown.size()), pageCount(entry.path()));
      for (std::size_t page = 0; page < shown.size(); ++page, ++pages) {
        SCOPED_TRACE(entry.path().filename().string() + " page " + std::to_string(page + 1));
        // The UTF-8 sample's frame inserted from a dynamic block is turned by 90°, but its
        // drawing number was placed unturned: its own title block reads upright all the same.
        if (shown[page].find(".*D-01.*"))
          expectTitleBlockUpright(shown[page]);
        else
          expectUpright(shown[page]);
      }
    }
    EXPECT_EQ(pages, c.pages);
  }
}

TEST_F(PlotCommandTest, ADrawingThatFailsMakesTheRunFailButTheOthersArePlotted) {
  job.pdfMode = 0;
  job.drawings = {(dir / "missing.dxf").string(),
                  std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf"};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos) << err.str();
  EXPECT_TRUE(fs::exists(dir / "out" / "frames_r2018_utf8-024.pdf"));
  EXPECT_NE(out.str().find("1 of 2 drawings plotted"), std::string::npos) << out.str();
}

// An attribute too high for any sheet, in the left frame and lying over the right one: both
// frames are plotted whole but for it, the run succeeds, and the attribute is told by its handle.
TEST_F(PlotCommandTest, AnEntityThatCannotBeDrawnCostsNeitherItsFramesNorTheDrawing) {
  const std::string drawing =
      std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/oversized_attribute.dxf";
  std::string big;
  {
    core::DocRef doc;
    ASSERT_EQ(OpenAcadDoc(session.app, doc, drawing), kTrue);
    auto space = doc->ModelSpace();
    for (Long i = 0; i < space->Count(); ++i)
      if (auto ref = std::dynamic_pointer_cast<acad::AcadBlockReference>(space->Item(i)))
        for (const auto& a : ref->GetAttributes())
          if (a->TagString() == u"BIG") big = toUtf8(a->Handle());
    doc->Close(kFalse);
  }
  ASSERT_FALSE(big.empty());
  job.drawings = {drawing};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_TRUE(boxes->shown().empty());
  std::string sheets;
  for (const char* pdf : {"oversized_attribute-001.pdf", "oversized_attribute-002.pdf"}) {
    ASSERT_EQ(pageCount(dir / "out" / pdf), 1) << pdf;
    sheets += pageText(dir / "out" / pdf, 1);
  }
  for (const char* text : {"LEFT SHEET", "S-01", "RIGHT SHEET", "S-02"})
    EXPECT_NE(sheets.find(text), std::string::npos) << text << " in " << sheets;
  std::string told = "velora: " + drawing + ": warning: 打印时略去了句柄为 " + big + " 的 ATTRIB";
  EXPECT_NE(err.str().find(told), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find(told), err.str().rfind(told)) << "told once: " << err.str();
}

// A drawing in which no frame of a scheme in use occurs has nothing plotted: it says so, it is not
// counted as plotted, and the drawings around it are.
TEST_F(PlotCommandTest, ADrawingWithoutFramesIsNotCountedAsPlotted) {
  job.pdfMode = 1;
  const std::string noFrames = write("NoFrames.dxf", titleBlockDxf());
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf", noFrames,
                  std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/mixed_sheets.dxf"};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  EXPECT_NE(err.str().find("velora: no frames: none of the blocks A3a, A3b, A4a, A4b occurs in " +
                           noFrames + "\n"),
            std::string::npos)
      << err.str();
  EXPECT_NE(out.str().find("2 of 3 drawings plotted"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find(noFrames + ": plotted"), std::string::npos) << out.str();
  EXPECT_EQ(pageCount(dir / "out" / "frames_r2018_utf8.pdf"), 25);
  EXPECT_EQ(pageCount(dir / "out" / "mixed_sheets.pdf"), 5);
  EXPECT_FALSE(fs::exists(dir / "out" / "NoFrames.pdf"));
  EXPECT_TRUE(boxes->shown().empty());
}

// A frame inserted from a dynamic block is found and plotted with the scheme of the block it was
// made from.
TEST_F(PlotCommandTest, AFrameOfADynamicBlockIsPlotted) {
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/dynamic_frame.dxf"};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  fs::path pdf = dir / "out" / "dynamic_frame-001.pdf";
  ASSERT_EQ(pageCount(pdf), 1);
  std::string text = pageText(pdf, 1);
  EXPECT_NE(text.find("DYNAMIC SHEET"), std::string::npos) << text;
  EXPECT_NE(text.find("D-01"), std::string::npos) << text;
  // On the A3 scheme's paper, as the PDF printer reports it.
  EXPECT_NE(runCommand("pdfinfo " + quoted(pdf)).find("842 x 1191 pts"), std::string::npos);
}

TEST_F(PlotCommandTest, FilePathPutsTheOutputsBesideEachDrawing) {
  job.toFile = true;
  std::filesystem::copy_file(std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf",
                             dir / "Plan.dxf");
  job.outputFolder = "<FilePath>/plots";
  job.drawings = {(dir / "Plan.dxf").string()};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_TRUE(fs::exists(dir / "Plan-024.plt"));
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// Drawings of one name in different folders: with --recursive each output keeps its drawing's
// sub-folder below the output folder, so neither replaces the other.
TEST_F(PlotCommandTest, ARecursiveFolderMirrorsItsSubfoldersBelowTheOutputFolder) {
  fs::create_directories(dir / "plans" / "a");
  fs::create_directories(dir / "plans" / "b");
  fs::copy_file(std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf",
                dir / "plans" / "a" / "plan.dxf");
  fs::copy_file(std::string(VEL_SOURCE_DIR) + "/examples/frames_r2000_gbk.dxf",
                dir / "plans" / "b" / "plan.dxf");
  fs::create_directory_symlink(dir / "plans", dir / "plans" / "b" / "back");
  job.pdfMode = 1;
  job.recursive = true;
  job.drawings = {(dir / "plans").string()};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_EQ(pageCount(dir / "out" / "a" / "plan.pdf"), 25);
  EXPECT_EQ(pageCount(dir / "out" / "b" / "plan.pdf"), 24);
  EXPECT_FALSE(fs::exists(dir / "out" / "plan.pdf"));
  EXPECT_NE(out.str().find("2 of 2 drawings plotted"), std::string::npos) << out.str();
}

// A folder gives the drawings directly in it and a pattern the matching names, in any letter
// case; other files are passed over without a word.
TEST_F(PlotCommandTest, AFolderOrAPatternPlotsTheDrawingsItStandsFor) {
  const std::string sample = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/dynamic_frame.dxf";
  fs::create_directories(dir / "plans" / "sub");
  fs::copy_file(sample, dir / "plans" / "Sheet.DXF");
  fs::copy_file(sample, dir / "plans" / "sub" / "deeper.dxf");
  write("plans/notes.txt", "not a drawing");
  job.drawings = {(dir / "plans").string()};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_EQ(pageCount(dir / "out" / "Sheet-001.pdf"), 1);
  EXPECT_FALSE(fs::exists(dir / "out" / "deeper-001.pdf"));
  EXPECT_EQ(err.str(), "");

  job.outputFolder = (dir / "by-pattern").string();
  job.drawings = {(dir / "plans" / "sheet.*").string()};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_EQ(pageCount(dir / "by-pattern" / "Sheet-001.pdf"), 1);
}

// Nothing done is no success: the folder is told, then what was looked for, and the run fails.
TEST_F(PlotCommandTest, AFolderWithoutDrawingsIsToldAndFailsTheRun) {
  fs::create_directories(dir / "empty");
  write("empty/notes.txt", "not a drawing");
  app::FramesJob frames;
  frames.schemeFile = job.schemeFile;
  frames.drawings = {(dir / "empty").string()};
  EXPECT_EQ(app::runFrames(session, frames, out, err), 1) << err.str();
  EXPECT_NE(err.str().find("empty: no drawing (*.dwg, *.dxf) in this folder"), std::string::npos)
      << err.str();
  job.drawings = {(dir / "empty").string()};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1) << err.str();
  EXPECT_NE(err.str().find("velora: no drawing found: looked for drawings (*.dwg, *.dxf) in " +
                           (dir / "empty").string()),
            std::string::npos)
      << err.str();
  EXPECT_EQ(out.str().find("0 of 0"), std::string::npos) << out.str();
}

// Frames plotted to a device that writes into a folder of its own (here the PDF printer, named
// by no --pdf-printer and asked with no dialog: into ~/Velora) are outputs of the run too: the
// closing line and the report name where they went, not only --out.
TEST_F(PlotCommandTest, OutputsADeviceWroteInItsOwnFolderAreNamedInTheSummaryAndReport) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", dir.c_str(), 1);
  job.pdfPrinter = "no such printer";
  job.reportFile = (dir / "report.json").string();
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/mixed_sheets.dxf"};
  int status = app::runPlot(session, job, out, err);
  ::setenv("HOME", home.c_str(), 1);
  ASSERT_EQ(status, 0) << err.str();
  const fs::path device = dir / "Velora";
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(device)) written.push_back(entry.path().string());
  std::sort(written.begin(), written.end());
  ASSERT_EQ(written.size(), 5u);
  EXPECT_NE(
      out.str().find("output in " + (dir / "out").string() + ", and in " + device.string() + "\n"),
      std::string::npos)
      << out.str();
  std::ifstream in(dir / "report.json");
  std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& file : written)
    EXPECT_NE(report.find("\"" + file + "\""), std::string::npos) << file << "\n" << report;
  EXPECT_NE(report.find("\"output_folders\": [\"" + device.string() + "\"]"), std::string::npos)
      << report;
}

// The folders outside the run's own: a sub-folder of it is inside, a folder that only begins
// with its name is not.
TEST(PlotReportFolders, FoldersOutsideTheRunsFolder) {
  app::PlotReport report;
  report.drawings = {{"a.dxf", app::DrawingStatus::kPlotted, 2, {"/o/a.pdf", "/o/sub/a.pdf"}},
                     {"b.dxf", app::DrawingStatus::kPlotted, 1, {"/home/u/Velora/b-Model.pdf"}},
                     {"c.dxf", app::DrawingStatus::kFailed, 1, {"/out/c-001.pdf"}}};
  std::vector<std::string> folders = app::outputFolders(report);
  EXPECT_EQ(folders, (std::vector<std::string>{"/home/u/Velora", "/o", "/o/sub", "/out"}));
  EXPECT_EQ(app::foldersElsewhere(folders, "/o/"),
            (std::vector<std::string>{"/home/u/Velora", "/out"}));
  EXPECT_NE(app::reportJson(report).find(
                "\"output_folders\": [\"/home/u/Velora\", \"/o\", \"/o/sub\", \"/out\"]"),
            std::string::npos);
}

TEST_F(PlotCommandTest, BrokenSchemeFileIsAClearError) {
  job.schemeFile = write("broken.xml", "<Root><Values>");
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf"};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  EXPECT_NE(err.str().find("no plot schemes could be read"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vel::testing
