// `velora plot` under faults, with the real program: a full disk (the process's file-size limit,
// which fails a write as a full disk does), drawings whose outputs share a name, and a run killed
// or told to stop midway. Whatever happens, no output is claimed that is not whole and no earlier
// output is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "pdf_tools.h"
#include "scratch_folder.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFixtures = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wholePdf(const fs::path& pdf) {
  return std::system(("qpdf --check " + quoted(pdf) + " >/dev/null 2>&1").c_str()) == 0;
}

// Every file below `folder` by its path relative to it, with its pages (-1: not a whole PDF).
std::map<std::string, int> pdfsBelow(const fs::path& folder) {
  std::map<std::string, int> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
      files[fs::relative(entry.path(), folder).string()] =
          wholePdf(entry.path()) ? pageCount(entry.path()) : -1;
  return files;
}

struct VeloraRun {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out, err;
};

class PlotFaults : public ::testing::Test {
 protected:
  void copy(const std::string& fixture, const std::string& to) const {
    fs::create_directories((root / to).parent_path());
    fs::copy_file(kFixtures + fixture, root / to);
  }

  // velora started in the scratch folder, its temporary files in tmp/; with `fileSizeLimit` no
  // file it writes may grow beyond that many bytes, and a write past it fails with EFBIG as a
  // full disk fails with ENOSPC.
  // `tmpdir`, when given, is TMPDIR below the scratch folder; otherwise TMPDIR is TMP.
  pid_t start(const std::string& arguments, std::optional<rlim_t> fileSizeLimit = {},
              const std::string& tmpdir = "tmp") const {
    fs::create_directories(root / "tmp");
    std::string command =
        std::string("exec ") + VELORA_PROGRAM + " " + arguments + " >run.out 2>run.err </dev/null";
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(root.path().c_str()) != 0) ::_exit(126);
      ::setenv("TMP", (root / "tmp").c_str(), 1);
      ::setenv("TMPDIR", (root / tmpdir).c_str(), 1);
      ::setenv("VELORA_ACP", "65001", 1);
      if (fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{*fileSizeLimit, *fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      }
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  VeloraRun finish(pid_t pid) const {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            fileText(root / "run.out"), fileText(root / "run.err")};
  }

  VeloraRun velora(const std::string& arguments, std::optional<rlim_t> fileSizeLimit = {},
                   const std::string& tmpdir = "tmp") const {
    return finish(start(arguments, fileSizeLimit, tmpdir));
  }

  // Each drawing's status and outputs as the report says, one line per drawing.
  std::string reportSummary(const fs::path& report) const {
    return runCommand(
        "/usr/bin/python3 -c \"import json,sys\n"
        "r = json.load(open(sys.argv[1]))\n"
        "for d in r['drawings']: print(d['drawing'], d['status'], "
        "' '.join(o.replace(sys.argv[2], '') for o in d['outputs']), sep='|')\n"
        "print('complete', r['complete'], r['exit_status'])\" " +
        quoted(report) + " " + quoted(root.path()) + "/");
  }

  // Every output the report lists, each a whole PDF.
  void expectReportedOutputsWhole(const fs::path& report) const {
    std::string listed = runCommand(
        "/usr/bin/python3 -c \"import json,sys\n"
        "for d in json.load(open(sys.argv[1]))['drawings']:\n"
        "  for o in d['outputs']: print(o)\" " +
        quoted(report));
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(wholePdf(line)) << line << " is reported as made but is not a whole PDF";
  }

  // Nothing of the run is left in its temporary folder or hidden in the output folder.
  void expectNoLitter(const fs::path& out) const {
    for (const auto& entry : fs::recursive_directory_iterator(root / "tmp"))
      ADD_FAILURE() << "left in the temporary folder: " << entry.path();
    if (fs::exists(out))
      for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.path().filename().string().starts_with(".") &&
            entry.path().filename() != ".velora-lock")
          ADD_FAILURE() << "left in the output folder: " << entry.path();
  }

  ScratchFolder root{"velora-faults"};
};

// A full disk in every PDF mode, with a limit that fails a different write in each: mode 0 a
// frame's plot file (its PDFs are smaller than their plot files), mode 1 the merge of five sheets,
// mode 2 the merge of a number's third sheet, from the third drawing. The earlier run's PDFs stay
// (under their names or as the one backup), the frame or merge fails naming the file and the
// reason, the run exits 1, and the report lists only whole files.
struct FullDiskCase {
  int pdfMode;
  rlim_t limit;                        // bytes
  int drawings;                        // copies of a five-sheet drawing, each its own name
  const char* named;                   // the file the message names
  std::map<std::string, int> earlier;  // what a run with room writes: file → pages
};

class PlotOnAFullDisk : public PlotFaults, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(PlotOnAFullDisk, FailsNamingTheFileAndLosesNoEarlierOutput) {
  const FullDiskCase& c = GetParam();
  std::string plot =
      "plot --pdf-mode " + std::to_string(c.pdfMode) + " --out out --report report.json";
  for (int d = 1; d <= c.drawings; ++d) {
    std::string name = "in/plan" + std::to_string(d) + ".dxf";
    copy("mixed_sheets.dxf", name);
    plot += " " + name;
  }
  ASSERT_EQ(velora(plot).status, 0);
  ASSERT_EQ(pdfsBelow(root / "out"), c.earlier);

  VeloraRun full = velora(plot, c.limit);
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("磁盘已满"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find(c.named), std::string::npos) << full.err;

  // Each earlier PDF is there whole, under its own name or as its backup.
  std::map<std::string, int> now = pdfsBelow(root / "out");
  for (const auto& [name, pages] : c.earlier) {
    SCOPED_TRACE(name);
    auto kept = now.count(name + ".bak") ? now.find(name + ".bak") : now.find(name);
    ASSERT_NE(kept, now.end());
    EXPECT_EQ(kept->second, pages);
  }
  for (const auto& [name, pages] : now) EXPECT_NE(pages, -1) << name << " is not whole";
  expectReportedOutputsWhole(root / "report.json");
  EXPECT_NE(reportSummary(root / "report.json").find("|failed|"), std::string::npos);
  expectNoLitter(root / "out");
}

INSTANTIATE_TEST_SUITE_P(
    EveryPdfMode, PlotOnAFullDisk,
    ::testing::Values(
        FullDiskCase{0,
                     12 * 1024,
                     1,
                     "frame.plt",
                     {{"plan1-001.pdf", 1},
                      {"plan1-002.pdf", 1},
                      {"plan1-003.pdf", 1},
                      {"plan1-004.pdf", 1},
                      {"plan1-005.pdf", 1}}},
        FullDiskCase{1, 64 * 1024, 1, "out/plan1.pdf", {{"plan1.pdf", 5}}},
        FullDiskCase{
            2,
            50 * 1024,
            3,
            "out/M-01.pdf",
            {{"M-01.pdf", 3}, {"M-02.pdf", 3}, {"M-03.pdf", 3}, {"M-04.pdf", 3}, {"M-05.pdf", 3}}}),
    [](const auto& info) { return "Mode" + std::to_string(info.param.pdfMode); });

// A drawing in the folder the others of its name sit below keeps the output folder itself, and
// only the drawings moved to a sub-folder are told.
TEST_F(PlotFaults, ADrawingAboveTheOthersOfItsNameKeepsTheOutputFolder) {
  copy("frames_r12.dxf", "plan.dxf");
  copy("frames_r12.dxf", "b/plan.dxf");
  VeloraRun run = velora("plot --pdf-mode 1 --out out plan.dxf b/plan.dxf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(pdfsBelow(root / "out"),
            (std::map<std::string, int>{{"plan.pdf", 1}, {"b/plan.pdf", 1}}));
  EXPECT_NE(run.out.find("b/plan.dxf: outputs in b/ below"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("outputs in  below"), std::string::npos) << run.out;
}

// Three drawings of one name in mode 1 each get a PDF of their own, in a folder named after the
// drawing's, and the summary says so; nothing is replaced.
TEST_F(PlotFaults, DrawingsOfOneNameEachKeepTheirOwnPdf) {
  copy("mixed_sheets.dxf", "a/plan.dxf");
  copy("frames_r12.dxf", "b/plan.dxf");
  copy("mixed_sheets.dxf", "c/plan.dxf");
  VeloraRun run =
      velora("plot --pdf-mode 1 --out out --report report.json a/plan.dxf b/plan.dxf c/plan.dxf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(pdfsBelow(root / "out"),
            (std::map<std::string, int>{{"a/plan.pdf", 5}, {"b/plan.pdf", 1}, {"c/plan.pdf", 5}}));
  EXPECT_NE(run.out.find("b/plan.dxf: outputs in b/ below the output folder"), std::string::npos)
      << run.out;
  EXPECT_EQ(reportSummary(root / "report.json"),
            "a/plan.dxf|plotted|out/a/plan.pdf\n"
            "b/plan.dxf|plotted|out/b/plan.pdf\n"
            "c/plan.dxf|plotted|out/c/plan.pdf\n"
            "complete True 0\n");
}

// In mode 2 two drawings whose frames carry the same numbers: each number's PDF holds the sheets
// of both, the first drawing's first, as a later run of one value in one drawing goes onto the
// end of its PDF.
TEST_F(PlotFaults, NumbersSharedBetweenDrawingsKeepEverySheet) {
  copy("mixed_sheets.dxf", "in/first.dxf");
  copy("mixed_sheets.dxf", "in/second.dxf");
  VeloraRun run = velora("plot --pdf-mode 2 --out out in/first.dxf in/second.dxf");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      pdfsBelow(root / "out"),
      (std::map<std::string, int>{
          {"M-01.pdf", 2}, {"M-02.pdf", 2}, {"M-03.pdf", 2}, {"M-04.pdf", 2}, {"M-05.pdf", 2}}));
}

// Runs into one output folder take turns: while another run holds the folder, --no-wait refuses
// naming its process, and without it the run says it waits and goes on once the folder is free.
TEST_F(PlotFaults, RunsIntoOneFolderTakeTurns) {
  copy("frames_r12.dxf", "in/plan.dxf");
  fs::create_directories(root / "out");
  int held = ::open((root / "out/.velora-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::string pid = std::to_string(::getpid());
  ASSERT_EQ(::write(held, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));

  VeloraRun refused = velora("plot --pdf-mode 1 --no-wait --out out in/plan.dxf");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the run with process id " + pid + " is writing into"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(root / "out/plan.pdf"));

  pid_t waiting = start("plot --pdf-mode 1 --out out in/plan.dxf");
  bool told = false;
  for (auto until = std::chrono::steady_clock::now() + 60s;
       !told && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms))
    told = fileText(root / "run.err").find("velora: waiting for the run with process id " + pid) !=
           std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_FALSE(fs::exists(root / "out/plan.pdf"));
  ::close(held);
  VeloraRun done = finish(waiting);
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(pageCount(root / "out/plan.pdf"), 1);
  EXPECT_FALSE(fs::exists(root / "out/.velora-lock")) << "a run that ends leaves its lock behind";
}

// The shards of one run write into one folder side by side: a shard goes on while another shard
// holds the folder, a whole run does not, and the shard that ends first leaves the lock to the
// other.
TEST_F(PlotFaults, ShardsShareTheFolderAndKeepWholeRunsOut) {
  copy("frames_r12.dxf", "in/a.dxf");
  copy("frames_r12.dxf", "in/b.dxf");
  fs::create_directories(root / "out");
  int shardHolding =
      ::open((root / "out/.velora-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(shardHolding, 0);
  ASSERT_EQ(::flock(shardHolding, LOCK_SH), 0);

  VeloraRun shard = velora("plot --pdf-mode 1 --no-wait --shard 0/2 --out out in/a.dxf in/b.dxf");
  EXPECT_EQ(shard.status, 0) << shard.err;
  EXPECT_EQ(pageCount(root / "out/a.pdf"), 1);
  EXPECT_TRUE(fs::exists(root / "out/.velora-lock")) << "removed under a shard still writing";

  VeloraRun whole = velora("plot --pdf-mode 1 --no-wait --out out in/a.dxf in/b.dxf");
  EXPECT_EQ(whole.status, 1);
  EXPECT_NE(whole.err.find("not waiting for it (--no-wait)"), std::string::npos) << whole.err;
  ::close(shardHolding);

  VeloraRun last = velora("plot --pdf-mode 1 --no-wait --shard 1/2 --out out in/a.dxf in/b.dxf");
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(pageCount(root / "out/b.pdf"), 1);
  EXPECT_FALSE(fs::exists(root / "out/.velora-lock"));
}

// With "<FilePath>" the outputs go beside each drawing, so each drawing's folder is what the run
// locks.
TEST_F(PlotFaults, RunsIntoTheDrawingsOwnFoldersTakeTurns) {
  copy("frames_r12.dxf", "in/plan.dxf");
  copy("frames_r12.dxf", "other/road.dxf");
  int held = ::open((root / "other/.velora-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  VeloraRun refused =
      velora("plot --pdf-mode 1 --no-wait --out \"<FilePath>\" in/plan.dxf other/road.dxf");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("is writing into " + (root / "other").string()), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(root / "other/road.pdf"));
  ::close(held);

  VeloraRun done =
      velora("plot --pdf-mode 1 --no-wait --out \"<FilePath>\" in/plan.dxf other/road.dxf");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(pageCount(root / "other/road.pdf"), 1);
  EXPECT_EQ(pageCount(root / "in/plan.pdf"), 1);
  EXPECT_FALSE(fs::exists(root / "in/.velora-lock"));
  EXPECT_FALSE(fs::exists(root / "other/.velora-lock"));
}

// The PDF converter's own scratch files go where TMP says, as the run's do, whatever TMPDIR says:
// here TMPDIR names a folder that does not exist.
TEST_F(PlotFaults, TheConvertersScratchFilesFollowTmp) {
  copy("frames_r12.dxf", "in/plan.dxf");
  VeloraRun run = velora("plot --pdf-mode 1 --out out in/plan.dxf", {}, "gone");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(pageCount(root / "out/plan.pdf"), 1);
  EXPECT_FALSE(fs::exists(root / "gone"));
  expectNoLitter(root / "out");
}

// A run killed outright or told to stop midway, once its first member PDF is made: the earlier
// run's PDF is still there whole under its name (or as its backup), nothing short stands under a
// final name, and the report says the run did not end. SIGTERM is taken as Ctrl-C: the run stops
// after the frame being plotted, removes its temporary files, and exits 1; so is SIGHUP. With -j
// the run passes the signal on to its workers, which remove theirs.
struct KillCase {
  int signal;
  const char* options;
  const char* name;
  // Every earlier PDF is still under its own name with its pages: no output of the earlier run
  // was replaced by part of its new one. Not so in mode 2, where a number's PDF gathers the
  // sheets of every drawing: a run stopped after its first drawing leaves that drawing's sheets
  // under the number's name, and the earlier PDF of every drawing as its backup.
  bool earlierUnderOwnName;
};

class PlotKilled : public PlotFaults, public ::testing::WithParamInterface<KillCase> {};

TEST_P(PlotKilled, LeavesNoShortPdfUnderAFinalName) {
  const KillCase& c = GetParam();
  for (const char* name : {"a", "b", "c"})
    copy("mixed_sheets.dxf", std::string("in/") + name + ".dxf");
  const std::string plot = std::string("plot ") + c.options +
                           " --out out --report report.json in/a.dxf in/b.dxf in/c.dxf";
  ASSERT_EQ(velora(plot).status, 0);
  std::map<std::string, int> earlier = pdfsBelow(root / "out");
  ASSERT_FALSE(earlier.empty());

  pid_t pid = start(plot);
  // The run is under way once its temporary folder holds a frame's PDF or plot file.
  bool underWay = false;
  for (auto until = std::chrono::steady_clock::now() + 60s;
       !underWay && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(2ms)) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root / "tmp", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec)) underWay = true;
  }
  ASSERT_TRUE(underWay);
  ::kill(pid, c.signal);
  VeloraRun killed = finish(pid);

  std::map<std::string, int> now = pdfsBelow(root / "out");
  for (const auto& [name, pages] : now) EXPECT_NE(pages, -1) << name << " is not whole";
  for (const auto& [name, pages] : earlier) {
    SCOPED_TRACE(name);
    auto kept = now.find(name);
    if (!c.earlierUnderOwnName && now.count(name + ".bak")) kept = now.find(name + ".bak");
    ASSERT_NE(kept, now.end());
    EXPECT_EQ(kept->second, pages);
  }
  expectReportedOutputsWhole(root / "report.json");
  if (c.signal == SIGKILL) {
    EXPECT_NE(reportSummary(root / "report.json").find("complete False None"), std::string::npos);
  } else {
    EXPECT_EQ(killed.status, 1) << killed.err;
    EXPECT_NE(killed.err.find("velora: cancelled"), std::string::npos) << killed.err;
    EXPECT_NE(reportSummary(root / "report.json").find("complete True 1"), std::string::npos);
    expectNoLitter(root / "out");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, PlotKilled,
    ::testing::Values(KillCase{SIGKILL, "--pdf-mode 1", "KillMode1", true},
                      KillCase{SIGKILL, "--pdf-mode 2", "KillMode2", false},
                      KillCase{SIGTERM, "--pdf-mode 0", "TermMode0", true},
                      KillCase{SIGTERM, "--pdf-mode 1", "TermMode1", true},
                      KillCase{SIGTERM, "--pdf-mode 2 -j 2", "TermMode2J2", false},
                      KillCase{SIGTERM, "--pdf-mode 1 -j 2", "TermMode1J2", true},
                      KillCase{SIGINT, "--pdf-mode 1 -j 2", "InterruptMode1J2", true},
                      // The terminal closed under the run.
                      KillCase{SIGHUP, "--pdf-mode 1", "HangUpMode1", true},
                      KillCase{SIGHUP, "--pdf-mode 2 -j 2", "HangUpMode2J2", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel::testing
