// `velora schemes` on real scheme files.
#include "VelMain/commands/schemes_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "VelMain/attached_host_fixture.h"
#include "VelMain/commands/plot_command.h"
#include "kernel_fixture.h"
#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/pdf_classes.h"
#include "vel/platform/atomic_file.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

class SchemesCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = vel::testing::makeScratchFolder("velora-schemes-cmd");
    file = (dir / "PlotSet.xml").string();
    fs::copy_file(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml", file,
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove_all(dir); }

  int run(std::string action, std::string name = "", std::vector<std::string> fields = {}) {
    out.str("");
    err.str("");
    return runSchemes({std::move(action), file, std::move(name), std::move(fields)}, out, err);
  }

  fs::path dir;
  std::string file;
  std::ostringstream out, err;
};

TEST_F(SchemesCommandTest, ListsShowsAndEditsThroughTheSchemeFile) {
  ASSERT_EQ(run("list"), 0);
  EXPECT_NE(out.str().find("A4"), std::string::npos);
  EXPECT_NE(out.str().find("A3a;A3b"), std::string::npos);

  // Without a device it is a draft: its fields are kept as given, and it says what is missing.
  ASSERT_EQ(
      run("add", "A1", {"BlockName=A1a", "PaperWidth=594", "PaperHeight=841", "IsCovered=false"}),
      0)
      << err.str();
  EXPECT_NE(err.str().find("scheme A1 names no plot device yet"), std::string::npos) << err.str();
  ASSERT_EQ(run("show", "A1"), 0);
  EXPECT_NE(out.str().find("PaperHeight          841"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("IsCovered            False"), std::string::npos);

  ASSERT_EQ(run("set", "A4", {"numberofcopies=3"}), 0);
  ASSERT_EQ(run("show", "A4"), 0);
  EXPECT_NE(out.str().find("NumberOfCopies       3"), std::string::npos);
}

TEST_F(SchemesCommandTest, ClearErrors) {
  EXPECT_EQ(run("show", "A5"), 1);
  EXPECT_NE(err.str().find("no scheme named A5"), std::string::npos);
  EXPECT_EQ(run("add", "A4"), 1);
  EXPECT_NE(err.str().find("exists already"), std::string::npos);
  // Fields that cannot be right are wrong usage, told with the scheme.
  EXPECT_EQ(run("set", "A4", {"Colour=red"}), 2);
  EXPECT_NE(err.str().find("scheme A4 not changed: "), std::string::npos) << err.str();
  EXPECT_EQ(run("set", "A4", {"PaperWidth=wide"}), 2);
  EXPECT_NE(err.str().find("类型不匹配"), std::string::npos) << err.str();

  std::ofstream(file, std::ios::trunc) << "<Root><Values>";
  EXPECT_EQ(run("list"), 1);
  EXPECT_NE(err.str().find("no plot schemes could be read"), std::string::npos);
}

TEST_F(SchemesCommandTest, RemovingTheLastSchemeRemovesTheFile) {
  ASSERT_EQ(run("remove", "A3"), 0);
  ASSERT_EQ(run("list"), 0);
  EXPECT_EQ(out.str().find("A3"), std::string::npos);
  ASSERT_EQ(run("remove", "A4"), 0);
  EXPECT_FALSE(fs::exists(file));
  ASSERT_EQ(run("add", "New", {"BlockName=F1"}), 0) << err.str();  // a missing file may be started
  EXPECT_TRUE(fs::exists(file));
}

// Schemes checked with the real host and the shipped devices.
class SchemesWithHostTest : public vel::testing::AttachedHostTest {
 protected:
  void SetUp() override {
    AttachedHostTest::SetUp();
    if (HasFatalFailure()) return;
    file = (dir / "PlotSet.xml").string();
    fs::copy_file(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml", file);
  }

  int run(std::string action, std::string name = "", std::vector<std::string> fields = {}) {
    out.str("");
    err.str("");
    return runSchemes({std::move(action), file, std::move(name), std::move(fields)}, out, err,
                      [this] { return &session; });
  }

  std::string shown(const std::string& scheme) {
    EXPECT_EQ(run("show", scheme), 0) << err.str();
    return out.str();
  }

  std::string file;
  std::ostringstream out, err;
};

// The paper's size and shown name come from the device, so the scheme plots at once: a frame on
// the scheme's A1 sheet.
TEST_F(SchemesWithHostTest, AnAddedSchemeTakesItsPaperFromTheDeviceAndPlots) {
  ASSERT_EQ(run("remove", "A3"), 0);  // its frame names would take the frame first
  ASSERT_EQ(run("add", "A1",
                {"PrinterName=Adobe PDF",
                 "PaperCanonicalName=ISO_full_bleed_A1_(841.00_x_594.00_MM)", "BlockName=A3b"}),
            0)
      << err.str();
  std::string a1 = shown("A1");
  EXPECT_NE(a1.find("PaperWidth           841\n"), std::string::npos) << a1;
  EXPECT_NE(a1.find("PaperHeight          594\n"), std::string::npos) << a1;
  EXPECT_NE(a1.find("PaperLocaleName      ISO full bleed A1 (841.00 x 594.00 毫米)"),
            std::string::npos)
      << a1;

  PlotJob job;
  job.schemeFile = file;
  job.outputFolder = (dir / "out").string();
  job.showProgress = false;
  job.drawings = {std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/dynamic_frame.dxf"};
  ::setenv("TMP", dir.c_str(), 1);
  std::ostringstream plotOut, plotErr;
  EXPECT_EQ(runPlot(session, job, plotOut, plotErr), 0) << plotErr.str();
  ::unsetenv("TMP");
  std::string info = vel::testing::runCommand(
      "pdfinfo " + vel::testing::quoted(dir / "out" / "dynamic_frame-001.pdf"));
  EXPECT_NE(info.find("Page size:       2383.94 x 1683.78 pts (A1)"), std::string::npos) << info;
}

// A scheme that names a device must be one that can be plotted: refused as a whole, the file
// left as it was, with what is wrong and where to look.
TEST_F(SchemesWithHostTest, SchemesThatCannotBePlottedAreRefused) {
  struct Case {
    const char* action;
    const char* scheme;
    std::vector<std::string> fields;
    const char* told;
  } cases[] = {
      {"add",
       "X",
       {"PrinterName=Plotter 9", "PaperCanonicalName=A4"},
       "scheme X not added: no plot device named \"Plotter 9\" (velora devices lists them)"},
      {"add",
       "X",
       {"PrinterName=Adobe PDF", "PaperCanonicalName=B5"},
       "scheme X not added: device \"Adobe PDF\" has no paper \"B5\" (velora papers \"Adobe "
       "PDF\" lists them)"},
      {"add", "X", {"PrinterName=Adobe PDF"}, "scheme X not added: it names no paper"},
      {"add", "X", {"PaperCanonicalName=A4"}, "scheme X not added: it names no plot device"},
      {"set", "A4", {"PaperCanonicalName=B5"}, "scheme A4 not changed: device \"Adobe PDF\""},
  };
  std::string before = shown("A4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    EXPECT_EQ(run(c.action, c.scheme, c.fields), 2);
    EXPECT_NE(err.str().find("velora: " + std::string(c.told)), std::string::npos) << err.str();
    EXPECT_EQ(run("show", "X"), 1);
    EXPECT_EQ(shown("A4"), before);
  }
}

// A change of paper brings the new paper's size and name along.
TEST_F(SchemesWithHostTest, ChangingThePaperTakesItsSizeAndName) {
  ASSERT_EQ(run("set", "A4", {"PaperCanonicalName=GB_A3x3_(891.00_x_420.00_MM)"}), 0) << err.str();
  std::string a4 = shown("A4");
  EXPECT_NE(a4.find("PaperWidth           891\n"), std::string::npos) << a4;
  EXPECT_NE(a4.find("PaperHeight          420\n"), std::string::npos) << a4;
  EXPECT_NE(a4.find("PaperLocaleName      GB A3×3 (891.00 x 420.00 毫米)"), std::string::npos)
      << a4;
}

}  // namespace
}  // namespace vel::app
