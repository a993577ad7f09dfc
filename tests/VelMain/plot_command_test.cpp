// `velora plot` on the sample drawings with the real host, converter and merger.
#include "VelMain/plot_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "kernel_fixture.h"
#include "pdf/pdf_classes.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

int pagesOf(const fs::path& pdf) {
  std::string command = "qpdf --show-npages '" + pdf.string() + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  int pages = -1;
  if (std::fscanf(pipe.get(), "%d", &pages) != 1) return -1;
  return pages;
}

class PlotCommandTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    pdf::registerPdfClasses();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(session.app, session.doc, caption), kTrue);
    job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
    job.outputFolder = (dir / "out").string();
    job.showProgress = false;
  }

  app::Session session;
  app::PlotJob job;
  std::ostringstream out, err;
};

TEST_F(PlotCommandTest, SamplesBecomeOnePdfEachWithEveryFrame) {
  job.pdfMode = 1;
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf",
                  std::string(VEL_SOURCE_DIR) + "/examples/frames_r2000_gbk.dxf"};
  ASSERT_EQ(app::runPlot(session, job, out, err), 0) << err.str();
  EXPECT_EQ(pagesOf(dir / "out" / "frames_r2018_utf8.pdf"), 24);
  EXPECT_EQ(pagesOf(dir / "out" / "frames_r2000_gbk.pdf"), 24);
  EXPECT_NE(out.str().find("2 of 2 drawings plotted"), std::string::npos) << out.str();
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

TEST_F(PlotCommandTest, BrokenSchemeFileIsAClearError) {
  job.schemeFile = write("broken.xml", "<Root><Values>");
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf"};
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  EXPECT_NE(err.str().find("no plot schemes could be read"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vel::testing
