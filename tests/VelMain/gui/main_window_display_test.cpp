// The real velora's main window on an Xvfb of the test's own at 1280×800, driven by keys as a
// user drives it: `velora gui DRAWING --schemes S --out DIR`, F5, and the PDFs the command line
// makes appear; Esc during a long batch stops it after the frame in hand and keeps the frames
// made; a drawing that cannot be read fails alone. Screenshots of each state go under the build
// folder (screenshots/main-window-*.png) for looking at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/xvfb_server.h"
#include "pdf_tools.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/text.h"
#include "vel/platform/x11/x11_desktop.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/keysym.h>

#include "../../platform/display_session.h"
#include "../../platform/x_screenshot.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::waitFor;

const fs::path kSource = VEL_SOURCE_DIR;
const std::string kVelora = VEL_BINARY_DIR "/bin/velora";

int run(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> pdfsIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".pdf") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class MainWindowOnDisplay : public ::testing::Test {
 protected:
  testing::XvfbServer xvfb{"1280x800x24"};
  Display* display = nullptr;
  std::shared_ptr<DesktopWindows> desktop;
  testing::ScratchFolder scratch{"velora-main-window"};
  testing::StartedProgram velora;
  fs::path out = scratch / "out";
  fs::path schemes = scratch / "PlotSet.xml";

  void SetUp() override {
    if (xvfb.displayName().empty()) GTEST_SKIP() << "Xvfb cannot start";
    display = XOpenDisplay(xvfb.displayName().c_str());
    ASSERT_NE(display, nullptr);
    desktop = openX11Desktop(xvfb.displayName().c_str());
    ASSERT_NE(desktop, nullptr);
    fs::create_directories(scratch / "home");
    fs::create_directories(scratch / "tmp");
    fs::copy_file(kSource / "examples/Date/PlotSet.xml", schemes);
  }
  void TearDown() override {
    velora.end();
    desktop.reset();
    if (display) XCloseDisplay(display);
  }

  // The window's settings as a user left them last time.
  void lastSession(const std::string& profile) {
    fs::create_directories(scratch / "home/.config/velora");
    std::ofstream(scratch / "home/.config/velora/velora.ini") << profile;
  }

  std::vector<std::string> environment() const {
    return {"DISPLAY=" + xvfb.displayName(),
            "LANG=C.UTF-8",
            "VELORA_ACP=65001",
            "HOME=" + (scratch / "home").string(),
            "TMP=" + (scratch / "tmp").string(),
            "PATH=/usr/bin:/bin"};
  }

  void start(std::vector<std::string> arguments) {
    std::vector<std::string> args{kVelora};
    args.insert(args.end(), arguments.begin(), arguments.end());
    ASSERT_TRUE(velora.start(
        {args, environment(), scratch / "stdout.txt", scratch / "stderr.txt", scratch.path()}));
    ASSERT_TRUE(waitFor([&] { return window() != 0; })) << stderrText();
    ASSERT_TRUE(testing::waitViewable(display, window()));
    std::this_thread::sleep_for(700ms);  // drawn
  }

  WindowHandle window(const std::string& title = "Velora 批量打图") {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && toUtf8(desktop->text(w)).starts_with(title)) return w;
    return 0;
  }

  void key(KeySym sym, unsigned state = 0) {
    ASSERT_TRUE(testing::sendKey(
        display, [&] { return window(); }, sym, state));
  }

  void screenshot(const std::string& name) {
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), name));
  }

  std::string stderrText() const {
    std::ifstream in(scratch / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Waits until no PDF in the folder has changed for a while: the batch has settled.
  void waitSettled(const fs::path& folder) {
    std::vector<std::string> last;
    int quiet = 0;
    waitFor(
        [&] {
          auto now = pdfsIn(folder);
          quiet = now == last ? quiet + 1 : 0;
          last = now;
          return quiet >= 40;  // two seconds
        },
        60s);
  }
};

TEST_F(MainWindowOnDisplay, F5PlotsTheListedDrawingsAsTheCommandLineDoes) {
  const fs::path frame = kSource / "tests/fixtures/dxf/frames_r12.dxf";
  const fs::path sample = kSource / "examples/frames_r2000_gbk.dxf";
  fs::copy_file(frame, scratch / "one.dxf");
  fs::copy_file(sample, scratch / "sample.dxf");
  start({"gui", (scratch / "one.dxf").string(), (scratch / "sample.dxf").string(), "--schemes",
         schemes.string(), "--out", out.string()});
  screenshot("main-window-filled");

  key(XK_F5);
  ASSERT_TRUE(waitFor([&] { return fs::exists(out / "one.pdf"); }, 60s)) << stderrText();
  ASSERT_TRUE(waitFor([&] { return fs::exists(out / "sample.pdf"); }, 300s)) << stderrText();
  waitSettled(out);
  screenshot("main-window-finished");
  // The window alone too, for the README.
  EXPECT_TRUE(testing::saveScreenshot(display, static_cast<Window>(window()), "main-window"));

  // The command line on the same drawings and schemes, for what the pages should be.
  const fs::path cli = scratch / "cli";
  ASSERT_EQ(run("cd '" + scratch.path().string() + "' && HOME='" + (scratch / "home").string() +
                "' TMP='" + (scratch / "tmp").string() + "' '" + kVelora +
                "' plot --pdf-mode 1 --schemes '" + schemes.string() + "' --out '" + cli.string() +
                "' one.dxf sample.dxf >/dev/null 2>&1"),
            0);
  EXPECT_EQ(pdfsIn(out), pdfsIn(cli));
  for (const char* pdf : {"one.pdf", "sample.pdf"})
    EXPECT_EQ(testing::pageCount(out / pdf), testing::pageCount(cli / pdf)) << pdf;
  EXPECT_EQ(testing::pageCount(out / "sample.pdf"), 24);

  // Closed, it keeps the list and the output folder for next time.
  key(XK_q, ControlMask);
  EXPECT_EQ(velora.exitStatus(20s), 0) << stderrText();
  std::ifstream profile(scratch / "home/.config/velora/velora.ini");
  std::string kept((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(kept.find((scratch / "sample.dxf").string()), std::string::npos) << kept;
  EXPECT_NE(kept.find("Output=" + out.string()), std::string::npos) << kept;
}

TEST_F(MainWindowOnDisplay, EscDuringALongBatchStopsAfterTheFrameInHandAndKeepsTheFramesMade) {
  // A PDF per frame, chosen last time: each frame done shows as a file.
  lastSession("[Options]\nPdfMode=0\n");
  fs::copy_file(kSource / "examples/frames_r2018_utf8.dxf", scratch / "long.dxf");
  fs::copy_file(kSource / "tests/fixtures/dxf/frames_r12.dxf", scratch / "after.dxf");
  start({"gui", (scratch / "long.dxf").string(), (scratch / "after.dxf").string(), "--schemes",
         schemes.string(), "--out", out.string()});

  key(XK_F5);
  ASSERT_TRUE(waitFor([&] { return !pdfsIn(out).empty(); }, 120s)) << stderrText();
  EXPECT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), "main-window-plotting"));
  key(XK_Escape);
  waitSettled(out);
  screenshot("main-window-cancelled");

  const std::vector<std::string> made = pdfsIn(out);
  ASSERT_FALSE(made.empty());
  EXPECT_LT(made.size(), 25u) << "the batch ran to its end";
  for (const std::string& pdf : made) {
    EXPECT_TRUE(pdf.starts_with("long-")) << pdf << ": a drawing after the cancel was plotted";
    EXPECT_EQ(testing::pageCount(out / pdf), 1) << pdf;
  }
  // Esc stopped the batch; the window is still there, and goes on the user's word.
  EXPECT_NE(window(), 0u);
  key(XK_q, ControlMask);
  EXPECT_EQ(velora.exitStatus(20s), 0) << stderrText();
}

TEST_F(MainWindowOnDisplay, ADrawingThatCannotBeReadFailsAloneAndTheRestArePlotted) {
  // velora alone on a display is the window; empty, with no list from a last session.
  start({});
  screenshot("main-window-empty");
  key(XK_q, ControlMask);
  ASSERT_EQ(velora.exitStatus(20s), 0) << stderrText();

  std::ofstream(scratch / "broken.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
  fs::copy_file(kSource / "tests/fixtures/dxf/frames_r12.dxf", scratch / "good.dxf");
  start({"gui", (scratch / "broken.dxf").string(), (scratch / "good.dxf").string(), "--schemes",
         schemes.string(), "--out", out.string()});
  key(XK_F5);
  ASSERT_TRUE(waitFor([&] { return fs::exists(out / "good.pdf"); }, 60s)) << stderrText();
  waitSettled(out);
  screenshot("main-window-failure");
  EXPECT_EQ(pdfsIn(out), std::vector<std::string>{"good.pdf"});
  key(XK_q, ControlMask);
  EXPECT_EQ(velora.exitStatus(20s), 0) << stderrText();
}

TEST_F(MainWindowOnDisplay, HelpTheSchemeEditorAndTheToolBarOpenFromTheKeyboard) {
  start({"gui", "--schemes", schemes.string(), "--out", out.string()});
  // Each window found by its title, pictured, and closed again with Esc where it may be.
  key(XK_F1);
  ASSERT_TRUE(waitFor([&] { return window("Velora 帮助") != 0; }));
  screenshot("main-window-help");

  key(XK_n, ControlMask);
  ASSERT_TRUE(waitFor([&] { return window("新建出图方案") != 0; }));
  screenshot("main-window-scheme-editor");
  ASSERT_TRUE(testing::sendKey(
      display, [&] { return window("新建出图方案"); }, XK_Escape));
  EXPECT_TRUE(waitFor([&] { return window("新建出图方案") == 0; }));

  key(XK_t, ControlMask);
  ASSERT_TRUE(waitFor([&] { return window("Velora 工具") != 0; }));
  screenshot("main-window-tool-bar");

  // Closing the main window takes its other windows along.
  key(XK_q, ControlMask);
  EXPECT_EQ(velora.exitStatus(20s), 0) << stderrText();
}

}  // namespace
}  // namespace vel
