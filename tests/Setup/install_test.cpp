/*
 * Tests copyPackage, which copies a package's entries from the last to the first through an
 * InstallTarget while reporting to an InstallView, and DiskTarget, the target that writes into a
 * real product folder. Recorder plays both roles, logging each call into one events list and
 * keeping files in a map, so the order of show, pump, write, wait and undo can be checked. The
 * disk tests work in scratch folders and compare whole trees before and after, to check that a
 * failed install restores the earlier state, that links are not followed, and that an edited
 * scheme file is kept. The last tests check the write-failure text and the SHA-256 helper.
 */
#include "Setup/install.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>

#include "Setup/sha256.h"
#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::setup {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Records what the loop does to the product folder and the window, in one sequence.
struct Recorder final : InstallTarget, InstallView {
  // Calls from both roles are logged here in the order they happen.
  std::vector<std::string> events;
  // Keys use "/" because package names such as "sub\\f8" reach the target as "sub/f8".
  std::map<fs::path, std::string> files;
  std::vector<double> bar;
  // cancelRequested counts queries only while this is nonzero; with 3 it answers true from the
  // third query on.
  std::size_t cancelAfter = 0;  // files; 0 never
  std::size_t filesSeen = 0;
  std::string failOn;  // a file name whose write fails

  void writeFile(const fs::path& file, std::string_view bytes) override {
    // The thrown message becomes the result's failure text.
    if (file.filename() == failOn) throw InstallError(u"磁盘已满");
    events.push_back("write " + file.string());
    files[file] = bytes;
  }
  // True only for a file already present with different bytes; a missing file or identical bytes
  // answer false.
  bool holdsOtherThan(const fs::path& file, std::string_view bytes) override {
    auto held = files.find(file);
    return held != files.end() && held->second != bytes;
  }
  void undoFile(const fs::path& file) override {
    events.push_back("undo " + file.string());
    files.erase(file);
  }
  void undoFolders() override { events.push_back("undo folders"); }
  void commit() override { events.push_back("commit"); }
  void showCurrentFile(const Text& line) override { events.push_back(toUtf8(line)); }
  void drawProgress(double f) override { bar.push_back(f); }
  void pumpEvents() override { events.push_back("pump"); }
  bool cancelRequested() override { return cancelAfter && ++filesSeen >= cancelAfter; }
  void wait(milliseconds pace) override {
    events.push_back("wait " + std::to_string(pace.count()));
  }
};

// A package of the given files (header path, bytes), with their checksums.
struct Package {
  PackageInfo info;
  std::string data;
  explicit Package(const std::vector<std::pair<std::string, std::string>>& files) {
    info.shortName = u"Velora";
    for (const auto& [path, bytes] : files) {
      // Offsets add up, so data is the files' bytes laid end to end, each entry with the hex
      // SHA-256 of its bytes.
      info.entries.push_back({fromUtf8(path), static_cast<std::int64_t>(bytes.size()),
                              static_cast<std::int64_t>(data.size()), sha256Hex(bytes)});
      data += bytes;
    }
  }
};

// Eight files "f1".."f8" of sizes 1..8, the last in a subfolder.
Package eightFiles() {
  std::vector<std::pair<std::string, std::string>> files;
  // File i holds i copies of digit i, so offsets run 0, 1, 3, 6, 10 and the bytes total 36.
  for (int i = 1; i <= 8; ++i)
    files.push_back({(i == 8 ? "sub\\f" : "f") + std::to_string(i),
                     std::string(static_cast<std::size_t>(i), static_cast<char>('0' + i))});
  return Package(files);
}

TEST(CopyPackage, CopiesFromTheLastEntryWithProgressAndTwoPumpsPerFile) {
  Package p = eightFiles();
  Recorder r;
  // The 800 ms pace is passed to wait once per file.
  InstallResult result = copyPackage(p.info, BytesSource(p.data), r, r, milliseconds(800));
  EXPECT_EQ(result.outcome, InstallOutcome::kComplete);
  ASSERT_EQ(r.files.size(), 8u);
  EXPECT_EQ(r.files["sub/f8"], "88888888");
  EXPECT_EQ(r.files["f1"], "1");
  // Per file: show the name, pump, write, wait, pump, then the next file's name.
  std::vector<std::string> first(r.events.begin(), r.events.begin() + 6);
  EXPECT_EQ(first, (std::vector<std::string>{"正在复制：f8", "pump", "write sub/f8", "wait 800",
                                             "pump", "正在复制：f7"}));
  EXPECT_EQ(r.events.back(), "commit");
  ASSERT_EQ(r.bar.size(), 8u);
  // After file k of 8 the bar stands at k/8.
  for (int k = 1; k <= 8; ++k) EXPECT_DOUBLE_EQ(r.bar[k - 1], k / 8.0);
}

TEST(CopyPackage, CancelAfterThreeOfEightTakesThemBackInCopyOrder) {
  Package p = eightFiles();
  Recorder r;
  // f8, f7 and f6 are written before the cancel; they are undone in that same order, each after a
  // removal line, and then folders.
  r.cancelAfter = 3;
  InstallResult result = copyPackage(p.info, BytesSource(p.data), r, r, milliseconds(800));
  EXPECT_EQ(result.outcome, InstallOutcome::kCancelled);
  EXPECT_TRUE(r.files.empty());
  std::vector<std::string> removals;
  for (const auto& e : r.events)
    if (e.starts_with("undo") || e.starts_with("正在移除") || e == "commit") removals.push_back(e);
  EXPECT_EQ(removals,
            (std::vector<std::string>{"正在移除：f8", "undo sub/f8", "正在移除：f7", "undo f7",
                                      "正在移除：f6", "undo f6", "undo folders"}));
  // The bar rises to 3/8 and falls by one eighth per undone file down to 0.
  EXPECT_EQ(r.bar, (std::vector<double>{1 / 8.0, 2 / 8.0, 3 / 8.0, 2 / 8.0, 1 / 8.0, 0.0}));
}

TEST(CopyPackage, AFailedFileOrChangedDataRollsBackWhatWasCopied) {
  for (bool changedData : {false, true}) {
    Package p = eightFiles();
    Recorder r;
    if (changedData)
      p.data[10] ^= 1;  // inside f5, after the package was checked
    else
      r.failOn = "f5";
    InstallResult result = copyPackage(p.info, BytesSource(p.data), r, r, milliseconds(800));
    EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
    EXPECT_EQ(toUtf8(result.failure),
              changedData ? "文件读取失败，请联系软件供应商重新获取安装文件！" : "磁盘已满");
    EXPECT_TRUE(r.files.empty());
    // Folders are undone last, after every file.
    EXPECT_EQ(r.events.back(), "undo folders");
  }
}

TEST(CopyPackage, AnEditedSchemeFileIsKeptAndThePackagesCopyGoesBeside) {
  Package p({{"Date\\PlotSet.xml", "<shipped/>"}, {"Velora", "program"}});
  Recorder r;
  // Both files differ from the package, yet only the scheme file is kept.
  r.files["Date/PlotSet.xml"] = "<mine/>";
  r.files["Velora"] = "older program";
  InstallResult result = copyPackage(p.info, BytesSource(p.data), r, r, milliseconds(0));
  EXPECT_EQ(result.outcome, InstallOutcome::kComplete);
  EXPECT_EQ(result.keptUserFiles, std::vector<fs::path>{"Date/PlotSet.xml"});
  EXPECT_EQ(r.files["Date/PlotSet.xml"], "<mine/>");
  // The package's version of the kept file is written beside it with ".new" added.
  EXPECT_EQ(r.files["Date/PlotSet.xml.new"], "<shipped/>");
  EXPECT_EQ(r.files["Velora"], "program");  // only the scheme file is the user's

  // Unchanged since it was installed: simply replaced, nothing to tell.
  Recorder again;
  again.files["Date/PlotSet.xml"] = "<shipped/>";
  result = copyPackage(p.info, BytesSource(p.data), again, again, milliseconds(0));
  EXPECT_TRUE(result.keptUserFiles.empty());
  EXPECT_FALSE(again.files.count("Date/PlotSet.xml.new"));
}

// ---- The real file system ----

std::string readFile(const fs::path& path) {
  // Reads the whole file as bytes; a missing file reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Everything below a folder, links not followed: "name" -> bytes, "link -> target" or "folder".
std::map<std::string, std::string> tree(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  // symlink_status sees a dangling link too; a missing folder gives an empty map.
  if (!fs::exists(fs::symlink_status(folder))) return entries;
  // The iterator does not follow directory links by default, and links are checked before folders
  // so they are recorded and not entered.
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string name = e.path().lexically_relative(folder).string();
    if (e.is_symlink())
      entries[name] = "link -> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      entries[name] = "folder";
    else
      entries[name] = readFile(e.path());
  }
  return entries;
}

// Shows nothing and never cancels, so the disk tests see only the target's effect.
struct Quiet final : InstallView {
  void showCurrentFile(const Text&) override {}
  void drawProgress(double) override {}
  void pumpEvents() override {}
  bool cancelRequested() override { return false; }
  void wait(milliseconds) override {}
};

// Installs the package into product on disk with no pace.
InstallResult install(const Package& p, const fs::path& product) {
  DiskTarget disk(product);
  Quiet quiet;
  return copyPackage(p.info, BytesSource(p.data), disk, quiet, milliseconds(0));
}

// The first installation, and a later package with every file changed, one more in a new
// folder, and "0blocked" (copied last, since the copy goes from the last entry to the first).
const Package kFirst({{"Velora", "#!/bin/sh\necho first\n"},
                      {"Date\\PlotSet.xml", "<schemes/>"},
                      {"plotters\\a.device", "name = A\n"}});
// "0blocked" is the first entry, so it is written after every other file.
const Package kSecond({{"0blocked", "x"},
                       {"Velora", "#!/bin/sh\necho second, and longer\n"},
                       {"Date\\PlotSet.xml", "<schemes/>"},
                       {"new\\deep\\file", "new"},
                       {"plotters\\a.device", std::string(5000, 'B')}});

TEST(DiskTarget, AFailedReinstallPutsTheEarlierInstallationBackByteForByte) {
  // Each way a reinstall can fail midway, after it has replaced files and made folders.
  enum class Fault { kFolderInTheWay, kFileSizeLimit };
  for (Fault fault : {Fault::kFolderInTheWay, Fault::kFileSizeLimit}) {
    // Each fault gets its own scratch folder and a fresh first install.
    vel::testing::ScratchFolder scratch("setup-reinstall");
    const fs::path product = scratch / "Velora";
    ASSERT_EQ(install(kFirst, product).outcome, InstallOutcome::kComplete);
    auto before = tree(product);
    // The program file's mode is kept to check that rollback restores permissions too.
    struct stat programMode {};
    ASSERT_EQ(::stat((product / "Velora").c_str(), &programMode), 0);

    if (fault == Fault::kFolderInTheWay) {
      // A folder where "0blocked" goes makes that last write fail; it belongs to before because it
      // stays.
      fs::create_directories(product / "0blocked");
      before["0blocked"] = "folder";
      InstallResult result = install(kSecond, product);
      EXPECT_EQ(result.outcome, InstallOutcome::kFailed);
      EXPECT_NE(toUtf8(result.failure).find((product / "0blocked").string()), std::string::npos)
          << toUtf8(result.failure);
    } else {
      // A full disk, as the file-size limit stands in for it: the 5000-byte device file is cut.
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is below the 5000-byte device file, so that write is cut off.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        InstallResult r = install(kSecond, product);
        std::string failure = toUtf8(r.failure);
        bool named = failure.find((product / "plotters/a.device").string()) != std::string::npos &&
                     failure.find("file too large") != std::string::npos;
        ::_exit(r.outcome == InstallOutcome::kFailed && named ? 0 : 1);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(tree(product), before);  // nothing kept aside, no new folder, no cut-off file
    struct stat after {};
    ASSERT_EQ(::stat((product / "Velora").c_str(), &after), 0);
    // The restored program file has the same mode as before.
    EXPECT_EQ(after.st_mode, programMode.st_mode);
  }
}

TEST(DiskTarget, ACompleteReinstallReplacesAndLeavesNothingAside) {
  vel::testing::ScratchFolder scratch("setup-reinstall");
  const fs::path product = scratch / "Velora";
  ASSERT_EQ(install(kFirst, product).outcome, InstallOutcome::kComplete);
  fs::remove_all(product / "plotters");  // a folder the user removed comes back
  Package second({{"Velora", "#!/bin/sh\n"}, {"plotters\\a.device", ""}});
  ASSERT_EQ(install(second, product).outcome, InstallOutcome::kComplete);
  // The removed plotters folder is made again, the empty device file is written, and Date is left
  // as it was.
  EXPECT_EQ(tree(product), (std::map<std::string, std::string>{{"Date", "folder"},
                                                               {"Date/PlotSet.xml", "<schemes/>"},
                                                               {"Velora", "#!/bin/sh\n"},
                                                               {"plotters", "folder"},
                                                               {"plotters/a.device", ""}}));
  struct stat s {};
  ASSERT_EQ(::stat((product / "Velora").c_str(), &s), 0);
  // The program file is executable and the scheme file is not.
  EXPECT_TRUE(s.st_mode & S_IXUSR);
  ASSERT_EQ(::stat((product / "Date/PlotSet.xml").c_str(), &s), 0);
  EXPECT_FALSE(s.st_mode & S_IXUSR);
}

TEST(DiskTarget, AFailedFreshInstallLeavesNoFolderItMade) {
  vel::testing::ScratchFolder scratch("setup-fresh");
  // The installation folder does not exist yet either.
  const fs::path product = scratch / "opt/apps/Velora";
  writeFile(scratch / "opt/apps/Velora.txt", "the user's");
  Package p({{"a\\b\\0blocked", "x"}, {"a\\b\\c", "c"}, {"d", "d"}});
  fs::create_directories(product / "a/b/0blocked");  // made by the user: stays
  // The install fails on a/b/0blocked, which is a folder the user made.
  ASSERT_EQ(install(p, product).outcome, InstallOutcome::kFailed);
  // Only the folders leading to the user's folder remain; the file d, a/b/c and nothing else the
  // install made is left.
  EXPECT_EQ(tree(scratch.path()),
            (std::map<std::string, std::string>{{"opt", "folder"},
                                                {"opt/apps", "folder"},
                                                {"opt/apps/Velora", "folder"},
                                                {"opt/apps/Velora.txt", "the user's"},
                                                {"opt/apps/Velora/a", "folder"},
                                                {"opt/apps/Velora/a/b", "folder"},
                                                {"opt/apps/Velora/a/b/0blocked", "folder"}}));
  fs::remove_all(scratch / "opt");
  // An entry named "0" with no bytes in a fresh folder installs and is written as an empty file.
  EXPECT_EQ(install(Package({{"x\\0", ""}, {"x\\y", "y"}}), scratch / "new/Velora").outcome,
            InstallOutcome::kComplete);
  EXPECT_EQ(readFile(scratch / "new/Velora/x/0"), "");
}

TEST(DiskTarget, NeverWritesOrRemovesThroughALink) {
  // The user's files elsewhere, under the names the packages use, reached by a link at the
  // product folder, at a folder inside it, or at a file's place.
  struct Case {
    const char* what;
    const char* link;    // below the scratch folder
    const char* target;  // below scratch/elsewhere
    const Package& package;
    bool blocked;  // "0blocked" stands in the way, so the install fails late
    InstallOutcome outcome;
  };
  const Case cases[] = {
      {"the product folder", "Velora", "", kFirst, false, InstallOutcome::kFailed},
      {"a folder inside it", "Velora/plotters", "plotters", kFirst, false, InstallOutcome::kFailed},
      {"a file's place", "Velora/plotters/a.device", "plotters/a.device", kFirst, false,
       InstallOutcome::kComplete},
      {"a file's place, rolled back", "Velora/plotters/a.device", "plotters/a.device", kSecond,
       true, InstallOutcome::kFailed},
  };
  for (const Case& c : cases) {
    vel::testing::ScratchFolder scratch("setup-links");
    const fs::path product = scratch / "Velora";
    writeFile(scratch / "elsewhere/plotters/a.device", "the user's device");
    writeFile(scratch / "elsewhere/Velora", "the user's program");
    fs::create_directories((scratch / c.link).parent_path());
    // The empty target for the product folder case makes the link point at elsewhere itself.
    fs::create_symlink(scratch / "elsewhere" / c.target, scratch / c.link);
    if (c.blocked) fs::create_directories(product / "0blocked");
    // The user's files are recorded to check later that nothing was written or removed through the
    // link.
    const auto elsewhere = tree(scratch / "elsewhere");
    const auto before = tree(product);

    InstallResult result = install(c.package, product);
    EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << toUtf8(result.failure);
    EXPECT_EQ(tree(scratch / "elsewhere"), elsewhere) << c.what;
    // A link at a file's place is replaced by a real file on success; in every failing case it
    // remains.
    EXPECT_TRUE(fs::is_symlink(scratch / c.link) == (c.outcome == InstallOutcome::kFailed))
        << c.what;
    if (c.outcome == InstallOutcome::kFailed) {
      EXPECT_EQ(tree(product), before) << c.what;
      if (!c.blocked) {
        // Without the blocking folder, the failure quotes the link's path and says it is a
        // symbolic link.
        EXPECT_NE(toUtf8(result.failure).find("“" + (scratch / c.link).string() + "”是符号链接"),
                  std::string::npos)
            << toUtf8(result.failure);
      }
    } else {
      EXPECT_EQ(readFile(scratch / c.link), "name = A\n") << c.what;
    }
  }
}

TEST(DiskTarget, KeepsAnEditedSchemeFile) {
  vel::testing::ScratchFolder scratch("setup-schemes");
  const fs::path product = scratch / "Velora";
  ASSERT_EQ(install(kFirst, product).outcome, InstallOutcome::kComplete);
  // Editing after the install makes the on-disk scheme file differ from what was installed.
  writeFile(product / "Date/PlotSet.xml", "<schemes><mine/></schemes>");
  Package update({{"Date\\PlotSet.xml", "<schemes><new/></schemes>"}, {"Velora", "v2"}});
  InstallResult result = install(update, product);
  ASSERT_EQ(result.outcome, InstallOutcome::kComplete);
  EXPECT_EQ(result.keptUserFiles, std::vector<fs::path>{"Date/PlotSet.xml"});
  EXPECT_EQ(readFile(product / "Date/PlotSet.xml"), "<schemes><mine/></schemes>");
  EXPECT_EQ(readFile(product / "Date/PlotSet.xml.new"), "<schemes><new/></schemes>");
}

TEST(WriteFailure, NamesTheFileAndAFullDisk) {
  const struct {
    int error;
    const char* reads;
  } cases[] = {{ENOSPC, "：磁盘已满（no space left on device）"},
               {EDQUOT, "：磁盘已满（no space left on device）"},
               {EFBIG, "：文件超过了允许的大小（file too large）"},
               {EACCES, "：Permission denied"}};
  // ENOSPC and EDQUOT both read as a full disk, EFBIG as too large, and any other error as its
  // system text.
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(writeFailure("/opt/Velora/Velora", c.error)),
              std::string("无法写入文件“/opt/Velora/Velora”") + c.reads);
}

TEST(Sha256, MatchesTheStandardsVectors) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million "a" fed in uneven slices, so the block boundaries fall inside them.
  Sha256 hash;
  // 997 is not a multiple of 64, so block boundaries fall inside slices.
  std::string slice(997, 'a');
  std::size_t fed = 0;
  for (; fed + slice.size() <= 1000000; fed += slice.size()) hash.update(slice);
  // 1003 slices feed 999991 bytes; the last 9 complete the million.
  hash.update(std::string(1000000 - fed, 'a'));
  EXPECT_EQ(hash.hexDigest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace vel::setup
