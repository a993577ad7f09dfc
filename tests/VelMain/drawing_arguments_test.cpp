// What folder and pattern arguments stand for, on a real tree in a scratch folder: DWG and DXF
// drawings in any letter case of their extension, other files passed over, each drawing once
// through links, the sub-folder each was found in, and a clear word for a folder without drawings.
#include "VelMain/drawing_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_folder.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

class DrawingArguments : public ::testing::Test {
 protected:
  void touch(const std::string& relative) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "0\nEOF\n";
  }
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }
  // "path|subfolder" of each drawing, paths relative to the scratch folder.
  std::vector<std::string> expand(const std::vector<std::string>& arguments, bool recursive) {
    std::vector<std::string> seen;
    std::string prefix = root_.path().string() + "/";
    for (const DrawingArgument& d : expandDrawingArguments(arguments, recursive, err_)) {
      std::string path = d.path.starts_with(prefix) ? d.path.substr(prefix.size()) : d.path;
      seen.push_back(path + "|" + d.subfolder);
    }
    return seen;
  }

  testing::ScratchFolder root_{"velora-args"};
  std::ostringstream err_;
};

using Seen = std::vector<std::string>;

TEST_F(DrawingArguments, AFolderStandsForTheDrawingsDirectlyInIt) {
  touch("plans/b.DXF");
  touch("plans/a.dxf");
  touch("plans/notes.txt");
  touch("plans/README");
  touch("plans/sub/c.dxf");
  EXPECT_EQ(expand({at("plans")}, false), (Seen{"plans/a.dxf|", "plans/b.DXF|"}));
  EXPECT_EQ(expand({at("plans") + "/"}, false), (Seen{"plans/a.dxf|", "plans/b.DXF|"}));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(DrawingArguments, DwgAndDxfDrawingsInAnyLetterCaseAreTaken) {
  touch("mixed/a.DXF");
  touch("mixed/b.dwg");
  touch("mixed/b.dwg.bak");
  touch("mixed/sub/c.DwG");
  touch("mixed/sub/d.txt");
  EXPECT_EQ(expand({at("mixed")}, false), (Seen{"mixed/a.DXF|", "mixed/b.dwg|"}));
  EXPECT_EQ(expand({at("mixed")}, true),
            (Seen{"mixed/a.DXF|", "mixed/b.dwg|", "mixed/sub/c.DwG|sub/"}));
  // A pattern that names no extension still takes only drawings.
  EXPECT_EQ(expand({at("mixed") + "/*"}, true),
            (Seen{"mixed/a.DXF|", "mixed/b.dwg|", "mixed/sub/c.DwG|sub/"}));
  EXPECT_EQ(expand({at("mixed/sub") + "/*.dwg"}, false), (Seen{"mixed/sub/c.DwG|"}));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(DrawingArguments, RecursionKeepsEachDrawingsSubfolderAndVisitsEachFolderOnce) {
  touch("plans/a/plan.dxf");
  touch("plans/b/plan.dxf");
  touch("plans/top.dxf");
  fs::create_directory_symlink(at("plans"), at("plans/a/loop"));
  fs::create_directory_symlink(at("plans/b"), at("plans/zz-link-to-b"));
  EXPECT_EQ(expand({at("plans")}, true),
            (Seen{"plans/top.dxf|", "plans/a/plan.dxf|a/", "plans/b/plan.dxf|b/"}));
}

TEST_F(DrawingArguments, APatternMatchesNamesInItsFolderWithoutRegardToCase) {
  touch("plans/Floor-1.DXF");
  touch("plans/floor-2.dxf");
  touch("plans/site.dxf");
  touch("plans/floor-3.txt");
  EXPECT_EQ(expand({at("plans") + "/FLOOR-#.*"}, false),
            (Seen{"plans/Floor-1.DXF|", "plans/floor-2.dxf|"}));
  EXPECT_EQ(expand({at("plans") + "/[!f]*"}, false), (Seen{"plans/site.dxf|"}));
}

TEST_F(DrawingArguments, FilesNamedOutrightComeAsGivenAndEachDrawingOnce) {
  touch("plans/a.dxf");
  EXPECT_EQ(expand({at("plans/a.dxf"), at("plans"), at("missing.dxf")}, false),
            (Seen{"plans/a.dxf|", "missing.dxf|"}));
}

TEST_F(DrawingArguments, AFolderOrPatternWithoutDrawingsIsToldAndYieldsNothing) {
  touch("empty/notes.txt");
  EXPECT_EQ(expand({at("empty"), at("empty") + "/*.dxf"}, true), Seen{});
  EXPECT_NE(err_.str().find("empty: no drawing (*.dwg, *.dxf) in this folder or below it"),
            std::string::npos)
      << err_.str();
  EXPECT_NE(err_.str().find("empty/*.dxf: no drawing (*.dwg, *.dxf) matches"), std::string::npos)
      << err_.str();
}

}  // namespace
}  // namespace vel::app
