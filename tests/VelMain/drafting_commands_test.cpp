// The drafting commands as users run them: the real velora on a copy of a sample drawing in a
// folder of the test's own, its answers piped in or given by --input, its exit status, messages
// and files read back. A failure is injected only where the real world cannot be made to fail on
// demand: a full disk by the file-size limit of the child, a signal by the save's own writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "VelMain/commands/drawing_save.h"
#include "scratch_folder.h"
#include "vel/automation.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(VEL_SOURCE_DIR) + "/examples/frames_r2018_utf8.dxf";
const std::string kProfile = std::string(VEL_SOURCE_DIR) + "/examples/velora_tidy.ini";
// Only the sample's axis labels "轴线 A-1" ... "轴线 A-24": single-line texts of that content.
const std::string kPickLabels = "select all where 0=TEXT 1=轴线*\n";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct VeloraRun {
  int status = -1;  // the exit status; -1 when a signal ended the program
  int signal = 0;
  std::string out, err;
};

struct RunOptions {
  std::map<std::string, std::string> environment;
  rlim_t fileSizeLimit = RLIM_INFINITY;
};

class DraftingCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kSample, drawing);
    fs::create_directories(settings);
  }

  // velora ARGS in the test's folder, with `input` on a pipe as its standard input.
  VeloraRun velora(const std::vector<std::string>& args, const std::string& input,
                   const RunOptions& options = {}) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    fs::path out = root / "run.out", err = root / "run.err";
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(pipeEnds[0], STDIN_FILENO);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, STDOUT_FILENO);
      ::dup2(e, STDERR_FILENO);
      if (::chdir(root.path().c_str()) != 0) ::_exit(126);
      ::setenv("VELORA_WINDOWS_DIR", settings.c_str(), 1);
      ::unsetenv("VELORA_INPUT");
      ::unsetenv("DISPLAY");
      for (const auto& [name, value] : options.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
      if (options.fileSizeLimit != RLIM_INFINITY) {
        // A full disk as the write sees it: the write fails (EFBIG) instead of the signal.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      std::vector<char*> argv{const_cast<char*>(VELORA_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(VELORA_PROGRAM, argv.data());
      ::_exit(127);
    }
    ::close(pipeEnds[0]);
    std::signal(SIGPIPE, SIG_IGN);  // a command that reads nothing closes the pipe early
    (void)!::write(pipeEnds[1], input.data(), input.size());
    ::close(pipeEnds[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    VeloraRun run;
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = fileText(out);
    run.err = fileText(err);
    return run;
  }

  // Files of the folder that are neither the test's nor the run's: outputs, backups, and any
  // temporary file left behind.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root.path())) {
      std::string name = entry.path().filename().string();
      if (name != "drawing.dxf" && name != "run.out" && name != "run.err" && name != "settings")
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder root{"velora-drafting"};
  fs::path drawing = root / "drawing.dxf";
  fs::path settings = root / "settings";
};

using Names = std::vector<std::string>;

// --- Answers --------------------------------------------------------------------------------

TEST_F(DraftingCommand, AnswersComeFromAPipeAsFromInputDash) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"number", "-o", "out.dxf", "drawing.dxf"},
        std::vector<std::string>{"number", "--input", "-", "-o", "out.dxf", "drawing.dxf"}}) {
    fs::remove(root / "out.dxf");
    VeloraRun run = velora(args, kPickLabels + "integer 101\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "drawing.dxf: renumbered 24 texts\n");
    std::string saved = fileText(root / "out.dxf");
    EXPECT_NE(saved.find("轴线 A-101"), std::string::npos);
    EXPECT_NE(saved.find("轴线 A-124"), std::string::npos);
    // Only the labels were picked: the notes and the other texts are as they were.
    EXPECT_NE(saved.find("1. 混凝土强度等级 C30"), std::string::npos);
    EXPECT_NE(saved.find("Grid 12"), std::string::npos);
  }
  // A script on the pipe is read as a script file is: a line that cannot be understood refuses
  // it, by its number, before the drawing is opened.
  VeloraRun run = velora({"number", "-o", "out2.dxf", "drawing.dxf"}, "select all\nintegr 1\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("标准输入"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("第 2 行"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(root / "out2.dxf"));
}

// The reader is picked by the first bytes, the writer is always DXF: a drawing under a DWG name
// is edited and saved with -o as a DXF file, and the drawing itself stays as it was.
TEST_F(DraftingCommand, ADrawingUnderADwgNameIsSavedAsDxfWithOutput) {
  fs::copy_file(kSample, root / "plan.dwg");
  VeloraRun run = velora({"number", "-o", "out.dxf", "plan.dwg"}, kPickLabels + "integer 101\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "plan.dwg: renumbered 24 texts\n");
  EXPECT_NE(fileText(root / "out.dxf").find("轴线 A-101"), std::string::npos);
  EXPECT_EQ(fileText(root / "plan.dwg"), fileText(drawing));
  EXPECT_EQ(leftovers(), (Names{"out.dxf", "plan.dwg"}));
}

TEST_F(DraftingCommand, AddDrawingsTakesTheDialogsAnswersFromAPipe) {
  fs::copy_file(kSample, root / "second.dxf");
  VeloraRun run = velora({"add-drawings", "--folder", root.path().string()},
                         "\"drawing.dxf\" \"second.dxf\"\ndrawing.dxf\n\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            (root / "drawing.dxf").string() + "\n" + (root / "second.dxf").string() + "\n");
}

// --- Nothing done ---------------------------------------------------------------------------

TEST_F(DraftingCommand, AToolThatChangedNothingEndsWithOneSaysWhatItLookedForAndWritesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    std::string said;  // part of the message
  };
  const Case cases[] = {
      // The pick holds no text.
      {{"number"}, "select all where 0=LINE\ninteger 1\n", "no text renumbered: looked for"},
      // The answers end at the pick.
      {{"number"}, "", "\"选择对象：\" got no answer"},
      // A start number typed as a word numbers nothing.
      {{"number"}, kPickLabels + "typed abc\n", "\"请输入起始序号：\" got no answer"},
      {{"count"}, "cancel\n", "no quantity table drawn"},
      {{"align", "left"}, "select all\ncancel\n", "\"请选择对齐点：\" got no answer"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--in-place", "drawing.dxf"});
    VeloraRun run = velora(args, c.answers);
    EXPECT_EQ(run.status, 1) << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing saved"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(leftovers(), Names{}) << c.args[0];
  }
  EXPECT_EQ(fileText(drawing), fileText(kSample));
}

TEST_F(DraftingCommand, DistributingFewerThanTwoTextsSaysSo) {
  VeloraRun run = velora({"distribute", "x", "-o", "out.dxf", "drawing.dxf"},
                         "select all where 1=Grid?1\n");  // "Grid 1" alone
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("选择的文字少于两个"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("下标越界"), std::string::npos) << run.err;
  EXPECT_EQ(leftovers(), Names{});
}

// --- Integers -------------------------------------------------------------------------------

TEST_F(DraftingCommand, AnIntegerOutsideSixteenBitsIsRefusedAndAskedAgain) {
  VeloraRun run = velora({"number", "-o", "out.dxf", "drawing.dxf"},
                         kPickLabels + "integer 70000\ninteger -40000\ninteger 101\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("请输入起始序号：类型不匹配"), std::string::npos) << run.err;
  EXPECT_NE(fileText(root / "out.dxf").find("轴线 A-101"), std::string::npos);

  // When the answers run out after a refusal nothing is numbered: not from 1, as a cancel would.
  fs::remove(root / "out.dxf");
  for (const char* wrong : {"integer 32768\n", "integer 99999999999999999999\n"}) {
    run = velora({"number", "-o", "out.dxf", "drawing.dxf"}, kPickLabels + wrong);
    EXPECT_EQ(run.status, 1) << wrong;
    EXPECT_NE(run.err.find("类型不匹配"), std::string::npos) << run.err;
    EXPECT_EQ(leftovers(), Names{}) << wrong;
  }
  run = velora({"count", "-o", "out.dxf", "drawing.dxf"},
               "select all\npoint 0,-500\ninteger 40000\n");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("请输入绘图比例：类型不匹配"), std::string::npos) << run.err;
  EXPECT_EQ(leftovers(), Names{});
}

// --- Profiles -------------------------------------------------------------------------------

TEST_F(DraftingCommand, ABareProfileNameIsLookedForHereFirstThenInTheSettingsFolder) {
  fs::copy_file(kProfile, settings / "velora_tidy.ini");
  fs::copy_file(kProfile, root / "velora_tidy.ini");
  std::vector<std::string> args{"tidy",    "--profile", "velora_tidy.ini",
                                "--text1", "S-100",     "--whole-drawing",
                                "-o",      "out.dxf",   "drawing.dxf"};
  VeloraRun here = velora(args, "");
  ASSERT_EQ(here.status, 0) << here.err;
  EXPECT_TRUE(here.out.starts_with("drawing.dxf: tidied ")) << here.out;
  EXPECT_TRUE(
      here.out.ends_with(" title blocks (profile " + (root / "velora_tidy.ini").string() + ")\n"))
      << here.out;
  fs::remove(root / "velora_tidy.ini");
  fs::remove(root / "out.dxf");
  VeloraRun there = velora(args, "");
  ASSERT_EQ(there.status, 0) << there.err;
  EXPECT_NE(there.out.find("(profile " + (settings / "velora_tidy.ini").string() + ")"),
            std::string::npos)
      << there.out;
  fs::remove(settings / "velora_tidy.ini");
  fs::remove(root / "out.dxf");
  VeloraRun nowhere = velora(args, "");
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err, "velora: no profile velora_tidy.ini: not found as " +
                             (root / "velora_tidy.ini").string() + " nor " +
                             (settings / "velora_tidy.ini").string() + "\n");
  EXPECT_EQ(leftovers(), Names{});
}

// --- Numbers no drawing can hold ------------------------------------------------------------

TEST_F(DraftingCommand, AbsurdNumbersAreRefusedBeforeAnythingChanges) {
  std::ofstream(root / "huge.ini") << "[Attribute]\nmarks=DWGNO\n[TITLE]\n高度=1e300\n";
  // An option's value refused is wrong usage (2); a number the tool meets in the answers or the
  // profile fails the tool (1).
  struct Case {
    std::vector<std::string> args;
    std::string answers;
    int status = 1;
  };
  const Case cases[] = {
      {{"tidy", "--profile", "huge.ini", "--whole-drawing"}, ""},
      {{"count"}, "select all\npoint 1e308,1e308\ninteger 1\n"},
      {{"count"}, "select all\npoint 1e160,0\ninteger 1\n"},
      {{"count"}, "select all\npoint 0,0\ninteger -1\n"},
      {{"count", "--text-height", "0"}, "select all\npoint 0,0\ninteger 1\n", 2},
      {{"count", "--row-height", "-8"}, "select all\npoint 0,0\ninteger 1\n", 2},
      {{"align", "left", "--offset", "-1e308,0"}, "select all\npoint 0,0\n"},
      {{"align", "bottom"}, "select all\npoint 0,1e200\n"},
      {{"align", "left", "--offset", "nan,0"}, "select all\npoint 0,0\n", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--in-place", "drawing.dxf"});
    VeloraRun run = velora(args, c.answers);
    std::string what = c.args[0] + " " + c.args.back() + " " + c.answers;
    EXPECT_EQ(run.status, c.status) << what << run.out;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(leftovers(), Names{"huge.ini"}) << what;
  }
  EXPECT_EQ(fileText(drawing), fileText(kSample));
}

// --- Saving ---------------------------------------------------------------------------------

TEST_F(DraftingCommand, InPlaceKeepsTheDrawingBeforeAsTheOnlyBackup) {
  const std::string original = fileText(drawing);
  ASSERT_EQ(velora({"number", "--in-place", "drawing.dxf"}, kPickLabels + "integer 101\n").status,
            0);
  const std::string first = fileText(drawing);
  EXPECT_EQ(fileText(root / "drawing.dxf.bak"), original);
  ASSERT_EQ(velora({"number", "--in-place", "drawing.dxf"}, kPickLabels + "integer 201\n").status,
            0);
  EXPECT_EQ(fileText(root / "drawing.dxf.bak"), first);
  EXPECT_NE(fileText(drawing).find("轴线 A-201"), std::string::npos);
  // The backup is the old file itself, moved aside rather than copied.
  struct stat backup {};
  ASSERT_EQ(::stat((root / "drawing.dxf.bak").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_nlink, 1u);
  EXPECT_EQ(leftovers(), (Names{"drawing.dxf.bak"}));
}

TEST_F(DraftingCommand, AFullDiskFailsNamingTheFileAndLeavesDrawingAndBackupAsTheyWere) {
  std::ofstream(root / "drawing.dxf.bak") << "the older backup";
  const std::string original = fileText(drawing);
  RunOptions full;
  full.fileSizeLimit = 4096;  // the new drawing is some 110 KB
  VeloraRun run =
      velora({"number", "--in-place", "drawing.dxf"}, kPickLabels + "integer 101\n", full);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(drawing.string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("磁盘已满"), std::string::npos) << run.err;
  EXPECT_EQ(fileText(drawing), original);
  EXPECT_EQ(fileText(root / "drawing.dxf.bak"), "the older backup");
  EXPECT_EQ(leftovers(), (Names{"drawing.dxf.bak"}));

  run = velora({"number", "-o", "out.dxf", "drawing.dxf"}, kPickLabels + "integer 101\n", full);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((root / "out.dxf").string()), std::string::npos) << run.err;
  EXPECT_EQ(leftovers(), (Names{"drawing.dxf.bak"}));
}

// A termination or an interrupt while the drawing is being written: the save is abandoned, no
// temporary file stays, the drawing and its backup are as they were, and the signal then ends
// the program.
TEST_F(DraftingCommand, ASignalDuringTheSaveLeavesNoTemporaryFileAndChangesNothing) {
  std::ofstream(root / "drawing.dxf.bak") << "the older backup";
  const std::string original = fileText(drawing);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    pid_t child = ::fork();
    if (child == 0) {
      try {
        app::saveDrawing(drawing, true, [&](const fs::path& temporary) {
          std::ofstream half(temporary, std::ios::binary);
          half << "0\nSECTION\n";
          half.flush();
          std::raise(signal);
          half << "2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
        });
      } catch (const Failure&) {
        ::_exit(3);
      }
      ::_exit(0);  // saved: the signal was not seen
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(fileText(drawing), original);
    EXPECT_EQ(fileText(root / "drawing.dxf.bak"), "the older backup");
    EXPECT_EQ(leftovers(), (Names{"drawing.dxf.bak"}));
  }
}

}  // namespace
}  // namespace vel::testing
