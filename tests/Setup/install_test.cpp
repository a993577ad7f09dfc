#include "Setup/install.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <map>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::setup {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Records what the loop does to the file system and the window, in one sequence.
struct Recorder final : InstallTarget, InstallView {
  std::vector<std::string> events;
  std::map<fs::path, std::string> files;
  std::vector<double> bar;
  std::size_t cancelAfter = 0;  // files; 0 never
  std::size_t filesSeen = 0;
  std::string failOn;  // a file name whose write fails

  void createFolders(const fs::path& folder) override {
    events.push_back("mkdir " + folder.string());
  }
  void writeFile(const fs::path& file, std::string_view bytes) override {
    if (file.filename() == failOn) throw InstallError(u"磁盘已满");
    events.push_back("write " + file.string());
    files[file] = bytes;
  }
  void removeFile(const fs::path& file) override {
    events.push_back("remove " + file.string());
    files.erase(file);
  }
  void removeFolderIfEmpty(const fs::path& folder) override {
    events.push_back("rmdir " + folder.string());
  }
  void showCurrentFile(const Text& line) override { events.push_back(toUtf8(line)); }
  void drawProgress(double f) override { bar.push_back(f); }
  void pumpEvents() override { events.push_back("pump"); }
  bool cancelRequested() override { return cancelAfter && ++filesSeen >= cancelAfter; }
  void wait(milliseconds pace) override {
    events.push_back("wait " + std::to_string(pace.count()));
  }
};

// Eight files "f1".."f8" of sizes 1..8; data in header order.
struct EightFiles {
  PackageInfo info;
  std::string data;
  EightFiles() {
    std::int64_t offset = 0;
    for (int i = 1; i <= 8; ++i) {
      std::string name = "f" + std::to_string(i);
      info.entries.push_back({fromUtf8(i == 8 ? "sub\\" + name : name), i, offset});
      data += std::string(static_cast<std::size_t>(i), static_cast<char>('0' + i));
      offset += i;
    }
    info.shortName = u"Velora";
  }
};

TEST(CopyPackage, CopiesFromTheLastEntryWithProgressAndTwoPumpsPerFile) {
  EightFiles p;
  Recorder r;
  InstallResult result =
      copyPackage(p.info, BytesSource(p.data), "/opt/Velora", r, r, milliseconds(800));
  EXPECT_EQ(result.outcome, InstallOutcome::kComplete);
  ASSERT_EQ(r.files.size(), 8u);
  EXPECT_EQ(r.files["/opt/Velora/sub/f8"], "88888888");
  EXPECT_EQ(r.files["/opt/Velora/f1"], "1");
  std::vector<std::string> first(r.events.begin(), r.events.begin() + 7);
  EXPECT_EQ(first, (std::vector<std::string>{"正在复制：f8", "pump", "mkdir /opt/Velora/sub",
                                             "write /opt/Velora/sub/f8", "wait 800", "pump",
                                             "正在复制：f7"}));
  ASSERT_EQ(r.bar.size(), 8u);
  for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(r.bar[k - 1], k / 8.0);
}

TEST(CopyPackage, CancelAfterThreeOfEightRemovesThemInCopyOrder) {
  EightFiles p;
  Recorder r;
  r.cancelAfter = 3;
  InstallResult result =
      copyPackage(p.info, BytesSource(p.data), "/opt/Velora", r, r, milliseconds(800));
  EXPECT_EQ(result.outcome, InstallOutcome::kCancelled);
  EXPECT_TRUE(r.files.empty());
  std::vector<std::string> removals;
  for (const auto& e : r.events)
    if (e.starts_with("remove") || e.starts_with("正在移除") || e.starts_with("rmdir"))
      removals.push_back(e);
  EXPECT_EQ(removals,
            (std::vector<std::string>{"正在移除：f8", "remove /opt/Velora/sub/f8", "正在移除：f7",
                                      "remove /opt/Velora/f7", "正在移除：f6",
                                      "remove /opt/Velora/f6", "rmdir /opt/Velora"}));
  EXPECT_EQ(r.bar, (std::vector<double>{1 / 8.0, 2 / 8.0, 3 / 8.0, 2 / 8.0, 1 / 8.0, 0.0}));
}

TEST(CopyPackage, AFailedFileOrAnEmptyEntryRollsBackWhatWasCopied) {
  for (bool emptyEntry : {false, true}) {
    EightFiles p;
    Recorder r;
    if (emptyEntry) {
      p.info.entries[4].size = 0;  // f5
    } else {
      r.failOn = "f5";
    }
    InstallResult result =
        copyPackage(p.info, BytesSource(p.data), "/opt/Velora", r, r, milliseconds(800));
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(toUtf8(result.failure), emptyEntry ? "文件“f5”的长度为零，无法复制。" : "磁盘已满");
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.events.back(), "rmdir /opt/Velora");
  }
}

TEST(DiskTarget, ReplacesFilesWithExactBytesAndMarksPrograms) {
  vel::testing::ScratchFolder scratch("setup-install");
  DiskTarget disk;
  disk.createFolders(scratch / "Velora/a/b");
  disk.writeFile(scratch / "Velora/a/b/notes.txt", "a much longer earlier text");
  disk.writeFile(scratch / "Velora/a/b/notes.txt", "short");
  disk.writeFile(scratch / "Velora/Velora", std::string("\x7f"
                                                        "ELF",
                                                        4));
  std::ifstream in(scratch / "Velora/a/b/notes.txt", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "short");
  struct stat s {};
  ASSERT_EQ(::stat((scratch / "Velora/Velora").c_str(), &s), 0);
  EXPECT_TRUE(s.st_mode & S_IXUSR);
  ASSERT_EQ(::stat((scratch / "Velora/a/b/notes.txt").c_str(), &s), 0);
  EXPECT_FALSE(s.st_mode & S_IXUSR);
  EXPECT_THROW(disk.writeFile(scratch / "missing/x", "x"), InstallError);
  disk.removeFolderIfEmpty(scratch / "Velora");  // not empty: stays
  EXPECT_TRUE(fs::exists(scratch / "Velora"));
}

}  // namespace
}  // namespace vel::setup
