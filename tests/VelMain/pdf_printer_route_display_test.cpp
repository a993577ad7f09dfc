// The PDF printer route between real processes on an Xvfb of the test's own: the real `velora`
// plots to the PDF printer, whose save dialogs are real X windows, and the real `VelSaver`
// answers them from another process, started by the batch plot (one per frame) or by the user
// (numbering into a folder). A screenshot of an unanswered dialog is saved under the build
// folder (screenshots/) for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../platform/xvfb_server.h"
#include "pdf_tools.h"
#include "scratch_folder.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "../platform/display_session.h"
#include "../platform/x_screenshot.h"

extern char** environ;

namespace vel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kDrawing = fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/mixed_sheets.dxf";
const std::string kStem = "mixed_sheets";
const fs::path kOneFrame = fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dxf/frames_r12.dxf";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The processes running the VelSaver program on `display`: other tests may run the same program
// on displays of their own at the same time.
std::vector<pid_t> runningSavers(const std::string& display) {
  std::vector<pid_t> found;
  std::error_code ec;
  const fs::path saver = fs::canonical(VELSAVER_PROGRAM, ec);
  const std::string onDisplay = "DISPLAY=" + display;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (fs::read_symlink(entry.path() / "exe", gone) != saver || gone) continue;
    std::istringstream environment(fileText(entry.path() / "environ"));
    for (std::string variable; std::getline(environment, variable, '\0');)
      if (variable == onDisplay) found.push_back(std::stoi(name));
  }
  return found;
}

std::vector<std::string> pageTexts(const fs::path& pdf) {
  std::vector<std::string> texts;
  for (int page = 1, n = pageCount(pdf); page <= n; ++page) texts.push_back(pageText(pdf, page));
  return texts;
}

// A page's words in sorted order: the same for a sheet as plotted and the same sheet turned
// upright, which a reader reads in another order.
std::vector<std::string> sortedWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
  std::sort(words.begin(), words.end());
  return words;
}

struct VeloraRun {
  int status = -1;
  std::string err;
};

class PdfPrinterRoute : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = std::make_unique<XvfbServer>();
    if (xvfb->displayName().empty()) return;
    root = std::make_unique<ScratchFolder>("velora-printer-route");
    // The shipped devices with a dialog that waits 20 s, not 60: a failing run ends in time.
    copyDevices(*root / "plotters", 20);
    copyDevices(*root / "plotters-quick", 3);
    fs::copy(fs::path(VELORA_PROGRAM).parent_path() / "plotstyles", *root / "plotstyles");
    // What the converter makes of the drawing: the printer route must give the same pages.
    VeloraRun converted = velora("plot --pdf-mode 1 --out converted " + quoted(kDrawing));
    ASSERT_EQ(converted.status, 0) << converted.err;
    reference = pageTexts(*root / "converted" / (kStem + ".pdf"));
  }
  static void TearDownTestSuite() {
    root.reset();
    xvfb.reset();
  }

  void SetUp() override {
    if (!root) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_GE(reference.size(), 3u);
    // Pages that all read the same would show nothing of their order.
    ASSERT_NE(reference.front(), reference.back());
  }

  // Schemes (broken-schemes.xml in the scratch folder) whose A4 scheme's plot style table cannot
  // be read, so that every A4 frame's plot fails before its dialog opens; the environment that
  // finds that table.
  static std::string brokenA4Styles() {
    fs::path styles = *root / "broken-styles";
    if (!fs::exists(styles)) {
      fs::copy(*root / "plotstyles", styles);
      std::ofstream(styles / "broken.ctb", std::ios::binary) << "not a table";
      std::string schemes = fileText(fs::path(VEL_SOURCE_DIR) / "examples/Date/PlotSet.xml");
      const std::string a4 = "<PrintStyle>acad.ctb";  // the A4 scheme comes first
      EXPECT_NE(schemes.find(a4), std::string::npos);
      schemes.replace(schemes.find(a4), a4.size(), "<PrintStyle>broken.ctb");
      std::ofstream(*root / "broken-schemes.xml", std::ios::binary) << schemes;
    }
    return "VELORA_PLOTSTYLES=" + quoted(styles);
  }

  // VelSaver started by hand on `folder`, numbering into it, on the test's display.
  static bool startNumberingSaver(StartedProgram& saver, const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + xvfb->displayName());
    return saver.start({{VELSAVER_PROGRAM, folder.string()}, std::move(env)});
  }

  static void copyDevices(const fs::path& to, int dialogSeconds) {
    fs::create_directories(to);
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELORA_PROGRAM).parent_path() / "plotters")) {
      std::string text = fileText(entry.path());
      const std::string key = "save_dialog_timeout = 60";
      if (auto at = text.find(key); at != std::string::npos)
        text.replace(at, key.size(), "save_dialog_timeout = " + std::to_string(dialogSeconds));
      std::ofstream(to / entry.path().filename(), std::ios::binary) << text;
    }
  }

  // velora in the scratch folder on the test's display, with the scratch folder as its home (a
  // printer that cannot ask writes below it); `environment` comes after the defaults and so wins
  // over them. A run that hangs is ended with its helpers, so a failing test still ends.
  static VeloraRun velora(const std::string& arguments, const std::string& environment = "") {
    fs::create_directories(*root / "tmp");
    std::string command = "cd " + quoted(root->path()) + " && HOME=" + quoted(root->path()) +
                          " TMP=" + quoted(*root / "tmp") + " DISPLAY=" + xvfb->displayName() +
                          " VELORA_ACP=65001 VELSAVER_TIMEOUT_MS=30000 VELORA_PLOTTERS=" +
                          quoted(*root / "plotters") + " " + environment + " timeout -k 5 150 " +
                          VELORA_PROGRAM + " " + arguments + " >run.out 2>run.err </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(*root / "run.err")};
  }

  static inline std::unique_ptr<XvfbServer> xvfb;
  static inline std::unique_ptr<ScratchFolder> root;
  static inline std::vector<std::string> reference;
};

// Without the converter every frame goes to the printer, a VelSaver of its own names the frame's
// PDF in the real dialog, and the merge gives the converter's pages in the same order.
TEST_F(PdfPrinterRoute, WithoutTheConverterEachFramesVelSaverAnswersItsDialog) {
  VeloraRun run =
      velora("plot --pdf-mode 1 --out printed " + quoted(kDrawing), "VELORA_NO_PDF_CONVERTER=1");
  EXPECT_EQ(run.status, 0) << run.err;
  fs::path merged = *root / "printed" / (kStem + ".pdf");
  EXPECT_EQ(pageTexts(merged), reference);
  EXPECT_EQ(runningSavers(xvfb->displayName()), std::vector<pid_t>{});
  // A look at what the user gets.
  fs::path screenshots = VEL_BINARY_DIR "/screenshots";
  fs::create_directories(screenshots);
  runCommand("pdftoppm -r 30 -png -f 1 -l 1 " + quoted(merged) + " " +
             quoted(screenshots / "pdf_printer_route_page") + " 2>&1");
}

// A frame whose plot fails before its dialog opens (its A4 scheme's plot style table cannot be
// read; the drawing's sheets go A3, A3, A4, …) stops the batch and leaves no VelSaver behind to
// wait for a dialog that never comes, or to answer the next run's first dialog with its name.
TEST_F(PdfPrinterRoute, AFrameThatFailsBeforeItsDialogLeavesNoVelSaverBehind) {
  auto before = std::chrono::steady_clock::now();
  VeloraRun run =
      velora("plot --pdf-mode 0 --schemes broken-schemes.xml --out broken " + quoted(kDrawing),
             "VELORA_NO_PDF_CONVERTER=1 " + brokenA4Styles());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("broken.ctb"), std::string::npos) << run.err;
  EXPECT_EQ(runningSavers(xvfb->displayName()), std::vector<pid_t>{});
  // Nor did the batch wait for each helper's own timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(*root / "broken"))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{kStem + "-001.pdf", kStem + "-002.pdf"}));
}

// VelSaver started by hand on a folder numbers every dialog's name into it: with the PDF route
// named after no device, every frame is printed to the device itself and lands there in sheet
// order, one page each.
TEST_F(PdfPrinterRoute, AVelSaverStartedOnAFolderNumbersEveryFramesPdf) {
  fs::path numbered = *root / "numbered";
  testing::StartedProgram saver;
  ASSERT_TRUE(startNumberingSaver(saver, numbered));

  VeloraRun run =
      velora("plot --pdf-printer 'no such printer' --out direct --report numbered.json " +
             quoted(kDrawing));
  EXPECT_EQ(run.status, 0) << run.err;
  // The PDFs are outputs of the run, where the dialogs were answered: the closing line and the
  // report say so.
  EXPECT_NE(fileText(*root / "run.out").find(", and in " + numbered.string() + "\n"),
            std::string::npos)
      << fileText(*root / "run.out");
  std::string report = fileText(*root / "numbered.json");
  EXPECT_NE(report.find("\"" + (numbered / (kStem + "-005.pdf")).string() + "\""),
            std::string::npos)
      << report;
  // Plotted to the device, sheets are not turned upright as in a merged PDF.
  std::vector<std::vector<std::string>> words, expected;
  for (const std::string& text : reference) expected.push_back(sortedWords(text));
  for (std::size_t i = 1; i <= reference.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03zu.pdf", kStem.c_str(), i);
    SCOPED_TRACE(name);
    EXPECT_EQ(pageCount(numbered / name), 1);
    words.push_back(sortedWords(pageText(numbered / name, 1)));
  }
  EXPECT_EQ(words, expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(numbered), fs::directory_iterator()),
            static_cast<long>(reference.size()));
}

// Sheets whose plot fails before their dialog opens (the A4 ones: their style table cannot be
// read) are lost, and VelSaver, numbering into a folder, gives every later sheet its own number
// from its dialog, never the number of a sheet lost before it.
TEST_F(PdfPrinterRoute, ALostSheetNeverShiftsTheNumbersOfTheSheetsAfterIt) {
  fs::path numbered = *root / "numbered-lost";
  testing::StartedProgram saver;
  ASSERT_TRUE(startNumberingSaver(saver, numbered));
  VeloraRun run =
      velora("plot --pdf-printer 'no such printer' --schemes broken-schemes.xml --out lost " +
                 quoted(kDrawing),
             brokenA4Styles());
  EXPECT_EQ(run.status, 1) << run.err;
  VeloraRun frames = velora("frames --json " + quoted(kDrawing));
  ASSERT_EQ(frames.status, 0) << frames.err;
  std::string json = fileText(*root / "run.out");
  std::vector<std::string> expected, written;
  std::size_t sheet = 0;
  for (std::size_t at = json.find("\"block\": \""); at != std::string::npos;
       at = json.find("\"block\": \"", at + 1)) {
    ++sheet;
    if (json.compare(at + 10, 2, "A4") == 0) continue;  // lost
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03zu.pdf", kStem.c_str(), sheet);
    expected.push_back(name);
    EXPECT_EQ(sortedWords(pageText(numbered / name, 1)), sortedWords(reference[sheet - 1])) << name;
  }
  ASSERT_EQ(sheet, reference.size());
  // Some sheet is lost before a sheet that is not: otherwise nothing would be shown.
  ASSERT_LT(expected.size(), sheet);
  char firstFree[64];
  std::snprintf(firstFree, sizeof firstFree, "%s-%03zu.pdf", kStem.c_str(), expected.size());
  ASSERT_NE(expected.back(), firstFree);
  for (const auto& entry : fs::directory_iterator(numbered))
    written.push_back(entry.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
}

// Nobody answering: the plot fails after the device's dialog time, writes nothing, and the
// batch goes on to its end. One frame shows it: every frame would wait its own dialog time.
TEST_F(PdfPrinterRoute, AnUnansweredDialogFailsThePlotInTheDevicesTime) {
  std::atomic<bool> shot{false};
  std::thread look([&] {
    Display* d = XOpenDisplay(xvfb->displayName().c_str());
    if (!d) return;
    std::this_thread::sleep_for(1500ms);
    shot = saveScreenshot(d, DefaultRootWindow(d), "pdf_printer_dialog_unanswered");
    XCloseDisplay(d);
  });
  auto before = std::chrono::steady_clock::now();
  VeloraRun run =
      velora("plot --pdf-printer 'no such printer' --out unanswered " + quoted(kOneFrame),
             "VELORA_PLOTTERS=" + quoted(*root / "plotters-quick"));
  look.join();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("3 秒内无人应答"), std::string::npos) << run.err;
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s * (1 + 10));
  // The picture is for people to look at; a busy machine may take it too late, which says
  // nothing about the plot.
  if (!shot) std::cerr << "note: no screenshot of the waiting dialog was taken\n";
}

}  // namespace
}  // namespace vel::testing
