// The real velora as a user meets it: exit statuses (0 done, 1 failed, 2 wrong usage), help and
// version, option values refused before any work, nothing found is no success, and messages that
// give the reason and the name rather than a runtime error number. Each case runs the program
// in a scratch folder of small files made here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VelMain/failure_text.h"
#include "VelMain/nearest_name.h"
#include "scratch_folder.h"
#include "velora_process.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

// VELORA_PROGRAM is the built binary; its parent folder also supplies the plotters, libraries and
// Date files copied in the later tests.
const fs::path kProgram = VELORA_PROGRAM;
const fs::path kSample = fs::path(VEL_SOURCE_DIR) / "examples/frames_r2018_utf8.dxf";

// Binary mode writes the bytes exactly as given, including any NUL bytes.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every case runs in a fresh scratch folder holding the sample drawing, a folder with no drawing,
// two short DWG-looking files, a scheme file and a FIFO.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "settings");
    fs::copy_file(kSample, root / "drawing.dxf");
    fs::create_directories(root / "empty");
    write(root / "empty" / "notes.txt", "no drawing here\n");
    fs::create_directories(root / "dwgs");
    // The explicit length keeps the trailing NUL bytes, which a plain const char* constructor
    // would drop at the first NUL.
    write(root / "dwgs" / "plan.dwg", std::string("AC1032\0\0\0\0", 10));
    write(root / "dwgs" / "site.DWG", std::string("AC1015\0\0\0\0", 10));
    fs::copy_file(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml", root / "schemes.xml");
    // The FIFO is used to check that velora refuses special files instead of blocking on a read
    // with no writer.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  }

  ScratchFolder root{"velora-command-line"};
};

// said and notSaid are searched in stdout and stderr together, so a case does not depend on which
// stream carries the message; an empty said matches any output.
struct Case {
  const char* note;
  std::vector<std::string> args;
  int status;
  const char* said;  // in stdout or stderr
  const char* notSaid = nullptr;
};

// SCOPED_TRACE puts the case's note into every failure message, and the combined output is printed
// with each failed expectation.
void check(const fs::path& folder, const Case& c) {
  SCOPED_TRACE(c.note);
  VeloraRun run = velora(folder, c.args);
  std::string both = run.out + run.err;
  EXPECT_EQ(run.status, c.status) << both;
  EXPECT_NE(both.find(c.said), std::string::npos) << both;
  if (c.notSaid) {
    EXPECT_EQ(both.find(c.notSaid), std::string::npos) << both;
  }
}

// Status 0 for help and version, 2 for any usage error; the "nothing near" case also checks that
// no suggestion is offered when no command name is close.
TEST_F(CommandLine, HelpVersionAndWrongUsageHaveTheirOwnStatuses) {
  const Case cases[] = {
      {"no command: the help", {}, 0, "Exit status: 0 done; 1 failed"},
      {"--help", {"--help"}, 0, "plot"},
      {"a command's help ends the same", {"plot", "--help"}, 0, "2 wrong usage"},
      {"--version", {"--version"}, 0, "velora " VELORA_VERSION},
      {"a slip of the command", {"plto"}, 2, "velora: plto: did you mean plot?"},
      {"nothing near", {"xyzzy", "a.dxf"}, 2, "xyzzy", "did you mean"},
      {"an unknown option (CLI11's 109)", {"plot", "--bogus", "drawing.dxf"}, 2, "--bogus"},
      {"a required argument missing (106)", {"plot"}, 2, "drawings"},
      {"a value out of range (105)", {"plot", "--pdf-mode", "7", "drawing.dxf"}, 2, "--pdf-mode"},
      {"a number that is none", {"plot", "-j", "many", "drawing.dxf"}, 2, "-j"},
      {"negative workers", {"plot", "-j", "-1", "drawing.dxf"}, 2, "-j -1"},
      {"a broken shard", {"plot", "--shard", "5/2", "drawing.dxf"}, 2, "5/2"},
      {"an edit without its output", {"number", "drawing.dxf"}, 2, "give -o OUT.dxf"},
  };
  for (const Case& c : cases) check(root.path(), c);
}

// Each of these commands names an output (out or o.dxf), so the checks after the loop show that a
// refusal comes before any file or folder is made.
TEST_F(CommandLine, OptionValuesAreRefusedBeforeAnyWork) {
  const Case cases[] = {
      {"--arrange of plot",
       {"plot", "--out", "out", "--arrange", "9;9;9", "drawing.dxf"},
       2,
       "--arrange: wants X;Y;MODE",
       "参数输入错误"},
      {"--arrange names its values",
       {"frames", "--arrange", "0;0;5", "drawing.dxf"},
       2,
       "MODE 1 (by left edge), 2 (by bottom edge), 3 (rows) or 4 (columns); not \"0;0;5\""},
      {"--arrange of a drafting tool",
       {"number", "--arrange", "1;1", "-o", "o.dxf", "drawing.dxf"},
       2,
       "--arrange"},
      {"a FIFO for --schemes",
       {"plot", "--schemes", "fifo", "drawing.dxf"},
       2,
       "--schemes: fifo is a FIFO, not a regular file"},
      {"a folder for --schemes", {"schemes", "--schemes", "empty", "list"}, 2, "empty is a folder"},
  };
  for (const Case& c : cases) check(root.path(), c);
  EXPECT_FALSE(fs::exists(root / "out")) << "a refused plot made its output folder";
  EXPECT_FALSE(fs::exists(root / "o.dxf"));
}

// A folder or pattern with no drawing gives status 1, and notSaid "0 of 0" checks that no empty
// summary is printed in place of the message.
TEST_F(CommandLine, NothingFoundIsNoSuccess) {
  const Case cases[] = {
      {"a folder without drawings",
       {"plot", "--out", "out", "empty"},
       1,
       "velora: no drawing found: looked for drawings (*.dwg, *.dxf) in empty; nothing was done",
       "0 of 0"},
      {"a pattern matching nothing",
       {"frames", "-r", "empty/*.dxf"},
       1,
       "empty/*.dxf: no drawing (*.dwg, *.dxf) matches\n"},
  };
  for (const Case& c : cases) check(root.path(), c);
}

TEST_F(CommandLine, CannotOpenSaysWhy) {
  // The test adds a folder with a drawing's extension, an empty file, a PNG header under a DXF
  // name and a DXF that stops after its first group, so that each reason for refusal has a file to
  // produce it.
  fs::create_directories(root / "folder.dxf");
  write(root / "empty.dxf", "");
  // The length 16 keeps the embedded NUL bytes, and the expected message shows them escaped.
  write(root / "picture.dxf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  write(root / "cut.dxf", "0\nSECTION\n2\n");
  const Case cases[] = {
      {"missing", {"info", "missing.dxf"}, 1, "velora: cannot open missing.dxf: no such file"},
      {"a folder", {"info", "folder.dxf"}, 1, "cannot open folder.dxf: it is a folder"},
      {"a FIFO, never waited on", {"info", "fifo"}, 1, "cannot open fifo: it is a FIFO"},
      {"empty", {"info", "empty.dxf"}, 1, "cannot open empty.dxf: the file is empty"},
      {"not a drawing",
       {"info", "picture.dxf"},
       1,
       "cannot open picture.dxf: not a drawing (it starts with "
       "\"\\x89PNG\\r\\n\\x1a\\n\\x00\\x00\\x00\\rIHDR\")"},
      // The host's reader is asked and its failure given, however far it gets with DWG.
      {"a DWG file cut short",
       {"info", "dwgs/site.DWG"},
       1,
       "cannot open dwgs/site.DWG: 图形文件 “",
       "not a drawing"},
      {"a folder of DWG files is opened, not passed over",
       {"frames", "dwgs"},
       1,
       "cannot open dwgs/plan.dwg: 图形文件 “",
       "no drawing found"},
      {"a DXF cut short",
       {"info", "cut.dxf"},
       1,
       "cannot open cut.dxf: 图形文件 “cut.dxf” 第 3 行"},
      {"a FIFO for a profile is not read, nor called missing",
       {"tidy", "--profile", "fifo", "--whole-drawing", "-o", "o.dxf", "drawing.dxf"},
       1,
       "/fifo is a FIFO, not a regular file"},
      {"an edit, the same words",
       {"number", "-o", "o.dxf", "empty.dxf"},
       1,
       "cannot open empty.dxf: the file is empty"},
      {"one bad drawing fails the run, the good one is still done",
       {"info", "missing.dxf", "drawing.dxf"},
       1,
       "drawing.dxf ("},
  };
  for (const Case& c : cases) check(root.path(), c);
}

// DWG drawings are read but never written: a DWG target is refused before the tool runs.
TEST_F(CommandLine, EditsOfDwgDrawingsAreSavedAsDxfOnly) {
  // These files split name from content: a real DXF under a DWG name and a DWG header under a DXF
  // name. Each must be refused, whether the DWG is recognised by the name or by the first bytes.
  fs::copy_file(kSample, root / "plan-as-dxf.dwg");
  write(root / "disguised.dxf", std::string("AC1032\0\0\0\0", 10));
  const Case cases[] = {
      {"--in-place on a DWG",
       {"number", "--in-place", "dwgs/plan.dwg"},
       2,
       "velora: dwgs/plan.dwg: DWG drawings are not written; save the result as DXF with -o "
       "FILE.dxf"},
      {"any letter case of the name",
       {"number", "--in-place", "dwgs/site.DWG"},
       2,
       "velora: dwgs/site.DWG: DWG drawings are not written; save the result as DXF with -o"},
      {"a DWG by its first bytes, whatever its name",
       {"number", "--in-place", "disguised.dxf"},
       2,
       "velora: disguised.dxf: DWG drawings are not written"},
      {"-o OUT.dwg",
       {"number", "-o", "out.DWG", "drawing.dxf"},
       2,
       "velora: out.DWG: DWG drawings are not written; give -o a DXF file (-o FILE.dxf)"},
      {"--in-place on a DXF under a DWG name",
       {"number", "--in-place", "plan-as-dxf.dwg"},
       2,
       "plan-as-dxf.dwg: DWG drawings are not written"},
  };
  for (const Case& c : cases) check(root.path(), c);
  // After the refusals, no output and no backup exists, and the 10-byte DWG stub is unchanged.
  EXPECT_FALSE(fs::exists(root / "out.DWG"));
  EXPECT_FALSE(fs::exists(root / "dwgs" / "plan.dwg.bak"));
  EXPECT_EQ(fs::file_size(root / "dwgs" / "plan.dwg"), 10u);
  EXPECT_FALSE(fs::exists(root / "plan-as-dxf.dwg.bak"));
}

// An --input file that does not exist fails with status 1, and the message gives the file name
// followed by the runtime's words, with no error number.
TEST_F(CommandLine, MessagesGiveTheReasonNotTheErrorNumber) {
  VeloraRun run = velora(
      root.path(), {"number", "--input", "no-such-answers.txt", "-o", "o.dxf", "drawing.dxf"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velora: no-such-answers.txt: 文件未找到\n");

  // The formatter itself: a name after the runtime's words comes first; other texts stay.
  EXPECT_EQ(app::failureText(53, u"文件未找到：x.txt"), "x.txt: 文件未找到");
  // With no text, the result is the wording for the code alone.
  EXPECT_EQ(app::failureText(13, u""), "类型不匹配");
  EXPECT_EQ(app::failureText(5, u"应为 字段=值：A"), "应为 字段=值：A");
  // When nothing follows the colon there is no name to move to the front, so the text is kept as
  // it is.
  EXPECT_EQ(app::failureText(53, u"文件未找到："), "文件未找到：");
}

// Only small slips are suggested (a swapped, dropped, added or wrong letter); a one-letter name or
// a different word gets nullopt.
TEST(NearestName, TakesOnlyASlip) {
  const std::vector<std::string> names{"info", "frames", "plot", "schemes", "styles", "number"};
  struct Case {
    const char* given;
    std::optional<std::string> meant;
  } cases[] = {{"plto", "plot"},        {"pot", "plot"},     {"shcemes", "schemes"},
               {"stlyes", "styles"},    {"frame", "frames"}, {"x", std::nullopt},
               {"print", std::nullopt}, {"inf0", "info"},    {"numbers", "number"}};
  for (const Case& c : cases) EXPECT_EQ(app::nearestName(c.given, names), c.meant) << c.given;
}

// Scheme values refused as wrong usage, the file left as it was.
TEST_F(CommandLine, SchemeValuesAreCheckedBeforeTheFileIsWritten) {
  // The file is captured first so that the check after the loop can show that no refused change
  // was written.
  const std::string before = fileText(root / "schemes.xml");
  const Case cases[] = {
      {"no copy",
       {"schemes", "--schemes", "schemes.xml", "set", "A4", "NumberOfCopies=0"},
       2,
       "scheme A4 not changed: NumberOfCopies must be 1 or more, not 0"},
      {"a style table not listed",
       {"schemes", "--schemes", "schemes.xml", "set", "A4", "PrintStyle=nosuch.ctb"},
       2,
       "scheme A4 not changed: no plot style table named \"nosuch.ctb\" (velora styles lists "
       "them)"},
      {"added with no copy",
       {"schemes", "--schemes", "schemes.xml", "add", "Z", "BlockName=Z1", "NumberOfCopies=-1"},
       2,
       "scheme Z not added: NumberOfCopies must be 1 or more"},
      {"an unknown field",
       {"schemes", "--schemes", "schemes.xml", "set", "A4", "Colour=red"},
       2,
       "scheme A4 not changed: "},
  };
  for (const Case& c : cases) check(root.path(), c);
  EXPECT_EQ(fileText(root / "schemes.xml"), before);
  // With an empty said, only the status is checked here; the following line checks that the valid
  // change was written.
  check(root.path(), {"a listed style table",
                      {"schemes", "--schemes", "schemes.xml", "set", "A4", "PrintStyle=acad.ctb"},
                      0,
                      ""});
  EXPECT_NE(fileText(root / "schemes.xml").find("acad.ctb"), std::string::npos);
}

// A FIFO among the plot device files is passed over with a word, not waited on.
TEST_F(CommandLine, AFifoInTheDevicesFolderIsRefused) {
  // The shipped devices are copied beside a FIFO, and VELORA_PLOTTERS points the run at the copy;
  // the listing still succeeds, and the FIFO is only warned about on stderr.
  fs::path plotters = root / "plotters";
  fs::copy(kProgram.parent_path() / "plotters", plotters);
  ASSERT_EQ(::mkfifo((plotters / "stuck.device").c_str(), 0600), 0);
  RunAs as;
  as.environment["VELORA_PLOTTERS"] = plotters.string();
  VeloraRun run = velora(root.path(), {"devices"}, as);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Velora PDF"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("stuck.device: not a regular file"), std::string::npos) << run.err;
}

// An installation the user cannot write, as one shared by several users: velora runs from a copy
// of the build's program folder whose Date folder is not the user's to write. As root, the run
// is another user's (mode bits do not stop root); otherwise the folder is made read-only.
TEST_F(CommandLine, ASharedReadOnlyInstallationKeepsEachUsersSchemesInTheirOwnCopy) {
  // The installation is built from the program and its PlotSet.xml copied in, with the .so
  // libraries and plotstyles linked rather than copied.
  fs::path install = root / "install";
  fs::create_directories(install / "Date");
  fs::copy_file(kProgram, install / "velora");
  for (const auto& entry : fs::directory_iterator(kProgram.parent_path()))
    if (entry.path().extension() == ".so" || entry.path().filename() == "plotstyles")
      fs::create_symlink(entry.path(), install / entry.path().filename());
  fs::copy_file(kProgram.parent_path() / "Date/PlotSet.xml", install / "Date/PlotSet.xml");
  const std::string shipped = fileText(install / "Date/PlotSet.xml");
  RunAs as;
  as.program = install / "velora";
  fs::path config = root / "config";
  fs::create_directories(config);
  // As root, the run is made as uid 65534. The scratch root is opened to others for read and
  // traverse so that this user can reach the files, and config is given to the same user so that
  // the copy can be made there.
  if (::geteuid() == 0) {
    as.user = 65534;  // nobody
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
  } else {
    fs::permissions(install / "Date", fs::perms::owner_read | fs::perms::owner_exec);
  }
  // This is the path at which the test expects the user's own copy of the schemes.
  fs::path own = config / "velora" / "PlotSet.xml";

  // The first change finds the shipped file unwritable, says so on stderr, and writes the change,
  // Z1, into the user's copy.
  VeloraRun added = velora(root.path(), {"schemes", "add", "Z", "BlockName=Z1"}, as);
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_NE(
      added.err.find("cannot be written; the schemes are saved in your own copy " + own.string()),
      std::string::npos)
      << added.err;
  EXPECT_NE(fileText(own).find("Z1"), std::string::npos);

  // Listing now reads the copy, which holds both the new Z1 and the shipped A4, and names the copy
  // on stderr.
  VeloraRun listed = velora(root.path(), {"schemes", "list"}, as);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("Z1"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("A4"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.err, "velora: the schemes of " + own.string() + "\n");

  // From now on the copy is the file changed, without a word.
  VeloraRun set = velora(root.path(), {"schemes", "set", "Z", "NumberOfCopies=2"}, as);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(set.err, "");
  EXPECT_NE(fileText(own).find("<NumberOfCopies>2</NumberOfCopies>"), std::string::npos)
      << fileText(own);
  EXPECT_EQ(fileText(install / "Date/PlotSet.xml"), shipped);
  // The owner gets full rights on Date back, so the read-only folder does not get in the way of
  // removing the scratch folder.
  fs::permissions(install / "Date", fs::perms::owner_all);
}

}  // namespace
}  // namespace vel::testing
