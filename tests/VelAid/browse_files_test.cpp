// BrowseFiles through its export: the folder comes from a scripted folder browser, the files from
// a real scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "scratch_folder.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/text.h"
#include "vel/velaid.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

class BrowseFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { setFolderBrowser(nullptr); }
  void touch(const std::string& relative) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "x";
  }
  std::shared_ptr<ScriptedFolderBrowser> answer(std::vector<Text> answers) {
    auto browser = std::make_shared<ScriptedFolderBrowser>(std::move(answers));
    setFolderBrowser(browser);
    return browser;
  }
  Text folder() const { return fromUtf8(root_.path().string()); }
  static std::vector<Text> texts(const Variant& files) {
    std::vector<Text> out;
    for (const Variant& v : files.toArray().items()) out.push_back(v.toText());
    return out;
  }

  testing::ScratchFolder root_{"vel-browse"};
  Long owner = 0;
};

TEST_F(BrowseFilesTest, ListsTheChosenFolderThenEachMatchingFile) {
  touch("Plan.DWG");
  touch("sub/Detail.dwg");
  touch("notes.txt");
  auto browser = answer({folder()});
  Variant files;
  EXPECT_EQ(BrowseFiles(&owner, "*.dwg", 1, files), 2);
  EXPECT_EQ(texts(files), (std::vector<Text>{folder() + u"/", u"Plan.DWG", u"sub/Detail.dwg"}));
  EXPECT_EQ(browser->prompts(), std::vector<Text>{u"请选择目录："});
}

TEST_F(BrowseFilesTest, NothingFoundGivesAnEmptyArrayOrTheFolderAlone) {
  touch("sub/notes.txt");
  answer({folder(), folder()});
  Variant files;
  EXPECT_EQ(BrowseFiles(&owner, "*.dwg", 0, files), -1);
  EXPECT_TRUE(files.toArray().empty());
  EXPECT_EQ(BrowseFiles(&owner, "*.dwg", 1, files), 0);
  EXPECT_EQ(texts(files), std::vector<Text>{folder() + u"/"});
}

TEST_F(BrowseFilesTest, ACancelReturnsZeroAndLeavesTheFilesAsTheyWere) {
  answer({});
  Variant files(Text(u"untouched"));
  EXPECT_EQ(BrowseFiles(&owner, "*.dwg", 1, files), 0);
  EXPECT_EQ(files.toText(), u"untouched");
  AnsiText prompt = "?";
  EXPECT_EQ(BrowseForFolder(&owner, prompt), "");
}

}  // namespace
}  // namespace vel
