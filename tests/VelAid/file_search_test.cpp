// The file search on real folders in a scratch folder: order, the dot given to names without
// one, letter case, recursion only for 1, and links or unreadable folders that must neither loop
// nor stop the search.
#include "VelAid/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

class FileSearch : public ::testing::Test {
 protected:
  void touch(const fs::path& relative) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "0\nEOF\n";
  }
  Text folder() const { return fromUtf8(root_.path().string()); }
  // The fields of the result, the folder field given as "<folder>".
  std::vector<std::string> search(const char* filter, Long recursive) const {
    Text result = aid::searchFiles(folder(), fromUtf8(filter), recursive);
    std::vector<std::string> fields;
    if (result.empty()) return fields;
    for (const Text& field : splitText(result, std::u16string(1, u'\0')))
      fields.push_back(field == folder() + u"/" ? "<folder>" : toUtf8(field));
    return fields;
  }

  testing::ScratchFolder root_{"vel-search"};
};

using Fields = std::vector<std::string>;

TEST_F(FileSearch, ListsMatchingFilesByNameWithoutRegardToCase) {
  touch("b.DXF");
  touch("A.dxf");
  touch("c.txt");
  touch("README");
  EXPECT_EQ(search("*.dxf", 0), (Fields{"<folder>", "A.dxf", "b.DXF"}));
  EXPECT_EQ(search("*.TXT;*.", 0), (Fields{"<folder>", "c.txt", "README."}));
  // A blank after ";" belongs to the next pattern.
  EXPECT_EQ(search("*.txt; *.dxf", 0), (Fields{"<folder>", "c.txt"}));
}

TEST_F(FileSearch, DescendsDepthFirstOnlyForOne) {
  touch("top.dxf");
  touch("b/two.dxf");
  touch("a/one.dxf");
  touch("a/deep/three.dxf");
  EXPECT_EQ(search("*.dxf", 1),
            (Fields{"<folder>", "top.dxf", "a/one.dxf", "a/deep/three.dxf", "b/two.dxf"}));
  EXPECT_EQ(search("*.dxf", -1), (Fields{"<folder>", "top.dxf"}));
  EXPECT_EQ(search("*.dxf", 2), (Fields{"<folder>", "top.dxf"}));
}

TEST_F(FileSearch, NothingFoundGivesNothingOrTheFolderAloneWhenSubfoldersWereSearched) {
  touch("note.txt");
  EXPECT_EQ(search("*.dxf", 1), Fields{});
  touch("sub/other.txt");
  EXPECT_EQ(search("*.dxf", 0), Fields{});
  EXPECT_EQ(search("*.dxf", 1), Fields{"<folder>"});
  EXPECT_EQ(aid::searchFiles(Text(), u"*", 1), Text());
}

TEST_F(FileSearch, LinksThatFormACycleAreSearchedOnce) {
  touch("a/plan.dxf");
  touch("b/plan.dxf");
  fs::create_directory_symlink(root_.path(), root_ / "a" / "up");
  fs::create_directory_symlink(root_ / "a", root_ / "b" / "to-a");
  fs::create_directory_symlink(root_ / "a", root_ / "b" / "to-a-again");
  EXPECT_EQ(search("*.dxf", 1), (Fields{"<folder>", "a/plan.dxf", "b/plan.dxf"}));
}

TEST_F(FileSearch, BrokenLinksAndUnreadableFoldersContributeNothing) {
  touch("a/plan.dxf");
  touch("locked/hidden.dxf");
  fs::create_symlink(root_ / "missing.dxf", root_ / "dangling.dxf");
  fs::permissions(root_ / "locked", fs::perms::none);
  Fields found = search("*.dxf", 1);
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  if (::geteuid() == 0) {
    // The superuser reads every folder; only the dangling link is left to pass over.
    EXPECT_EQ(found, (Fields{"<folder>", "a/plan.dxf", "locked/hidden.dxf"}));
  } else {
    EXPECT_EQ(found, (Fields{"<folder>", "a/plan.dxf"}));
  }
}

}  // namespace
}  // namespace vel
