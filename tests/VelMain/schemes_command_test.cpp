// `velora schemes` on real scheme files.
#include "VelMain/schemes_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_folder.h"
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

  ASSERT_EQ(run("add", "A1",
                {"PrinterName=PDF Writer", "BlockName=A1a", "PaperWidth=594", "PaperHeight=841",
                 "IsCovered=false"}),
            0)
      << err.str();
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
  EXPECT_THROW(run("set", "A4", {"Colour=red"}), Failure);
  EXPECT_THROW(run("set", "A4", {"PaperWidth=wide"}), Failure);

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

}  // namespace
}  // namespace vel::app
