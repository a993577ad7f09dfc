// The installer's wizard as a user meets it: the real Setup program with a package appended, on
// an Xvfb of the test's own, clicked through its pages with button events at the controls'
// places. Each page is saved as a PNG under the build folder (screenshots/) for looking at.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../platform/desktop_on_display.h"
#include "../platform/display_session.h"
#include "../platform/x_screenshot.h"
#include "../platform/xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/text.h"
#include "vel/platform/x11/x11_desktop.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vel::testing::ScratchFolder;

// Converts twips to pixels at 15 twips per pixel, rounding to nearest via the +7; for example, 22
// gives 1 and 23 gives 2.
int px(int twips) {
  return (twips + 7) / 15;
}

// The centre of a control given in twips relative to the window (its frame's offset added).
ClientPoint centre(int left, int top, int width, int height) {
  return {px(left + width / 2), px(top + height / 2)};
}
// Next and Cancel share one row; for kNext, left 4560 plus half of 1215 is 5167, and (5167+7)/15
// is 344, so x = 344.
const ClientPoint kNext = centre(4560, 4800, 1215, 495);
const ClientPoint kCancel = centre(6000, 4800, 1215, 495);
const ClientPoint kAccept{px(-120 + 960 + 120), px(840 + 3360 + 127)};  // Option1's circle

using vel::testing::waitFor;

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class WizardOnDisplay : public testing::DesktopOnDisplay {
 protected:
  ScratchFolder scratch{"setup-wizard"};
  testing::StartedProgram setup;

  // Returns early if the display could not be set up, since there is nothing to test without one.
  void SetUp() override {
    DesktopOnDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Builds eight files of 100 to 800 bytes, each filled with 'a'+i, so file5.txt holds 500 'f's;
    // the carried host below lets the host check pass with no registry.
    for (int i = 1; i <= 8; ++i)
      writeFile(scratch / "product" / ("file" + std::to_string(i) + ".txt"),
                std::string(static_cast<std::size_t>(i * 100), static_cast<char>('a' + i)));
    writeFile(scratch / "product/host/libvelhost.so", "the carried CAD host");
    writeFile(scratch / "licence.txt", "许可协议\r\n第一条：本软件……\r\n第二条：……\r\n");
    std::string velpack = std::string(VEL_BINARY_DIR) + "/bin/velpack";
    std::string command = velpack + " --installer " VEL_BINARY_DIR "/bin/Setup --out " +
                          (scratch / "Setup").string() +
                          " --name Velora --version 0.1.0 --title 'CAD 批量打印' --systems Linux"
                          " --licence " +
                          (scratch / "licence.txt").string() + " --folder " +
                          (scratch / "product").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void TearDown() override {
    setup.end();
    DesktopOnDisplay::TearDown();
  }

  // paceMs slows each copy step, so the tests can watch the progress page and cancel partway
  // through copying.
  void start(int paceMs) {
    ASSERT_TRUE(setup.start(
        {{(scratch / "Setup").string(), "--test-pace-ms", std::to_string(paceMs)},
         {"DISPLAY=" + xvfb.displayName(), "ProgramFiles=" + (scratch / "programs").string(),
          "XDG_DESKTOP_DIR=" + (scratch / "desktop").string(),
          "VELORA_REGISTRY=" + (scratch / "no-registry").string(),
          "HOME=" + scratch.path().string(), "LANG=C.UTF-8"}}));
  }

  // Returns the first visible top-level window whose title ends with the suffix, or 0 if there is
  // none; callers poll it through waitFor.
  WindowHandle windowTitled(const std::u16string& suffix) {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && desktop->text(w).ends_with(suffix)) return w;
    return 0;
  }

  // A dialog can be remapped between finding it and pressing a key in it.
  void pressEnter(WindowHandle w) { testing::sendKey(display, w, XK_Return, 0, 2s); }

  // The whole screen as a PNG.
  void screenshot(const std::string& name) {
    // The pause gives the page time to repaint after the last click before the screen is captured.
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), name));
  }

  fs::path product() { return scratch / "programs/Velora"; }
  // Counts regular files below the product folder, or 0 before the folder exists; rollback shows
  // up as this count falling.
  int copiedFiles() {
    if (!fs::exists(product())) return 0;
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(product())) n += e.is_regular_file();
    return n;
  }
};

TEST_F(WizardOnDisplay, ClicksThroughFivePagesToAnInstallation) {
  start(100);
  WindowHandle w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = windowTitled(u"安装")) != 0; }));
  EXPECT_EQ(desktop->text(w), u"Velora-CAD 批量打印 V0.1.0安装");
  screenshot("setup-page0-welcome");
  click(w, kNext);
  screenshot("setup-page1-licence");
  click(w, kNext);  // disabled until the licence is accepted
  click(w, kAccept);
  screenshot("setup-page1-accepted");
  click(w, kNext);
  screenshot("setup-page2-folder");
  click(w, kNext);
  // At least three copied files proves the progress page was reached while copying was still under
  // way.
  ASSERT_TRUE(waitFor([&] { return copiedFiles() >= 3; }));
  screenshot("setup-page3-progress");
  ASSERT_TRUE(waitFor([&] { return fs::exists(scratch / "desktop/CAD 批量打印 V0.1.0.desktop"); }));
  screenshot("setup-page4-finish");
  // Eight text files plus the carried host make nine.
  EXPECT_EQ(copiedFiles(), 9);
  EXPECT_EQ(readFile(product() / "file5.txt"), std::string(500, 'f'));
  EXPECT_EQ(readFile(product() / "host/libvelhost.so"), "the carried CAD host");
  click(w, kCancel);  // "完成(&F)" now
  EXPECT_EQ(setup.exitStatus(30s), 0);
}

TEST_F(WizardOnDisplay, CancelMidCopyRollsBack) {
  // A 700 ms pace keeps copying slow enough to cancel after the second file.
  start(700);
  WindowHandle w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = windowTitled(u"安装")) != 0; }));
  click(w, kNext);
  click(w, kAccept);
  click(w, kNext);
  click(w, kNext);
  ASSERT_TRUE(waitFor([&] { return copiedFiles() >= 2; }));
  click(w, kCancel);
  WindowHandle question = 0;
  ASSERT_TRUE(waitFor([&] { return (question = windowTitled(u"退出安装")) != 0; }));
  screenshot("setup-cancel-question");
  // Yes is the default button; pressed again while the question is still up.
  ASSERT_TRUE(waitFor([&] {
    if (WindowHandle q = windowTitled(u"退出安装")) pressEnter(q);
    return copiedFiles() < 2;
  }));
  screenshot("setup-cancel-rollback");
  // A cancelled installation exits with status 1, leaves no files and creates no launcher.
  EXPECT_EQ(setup.exitStatus(30s), 1);
  EXPECT_EQ(copiedFiles(), 0);
  EXPECT_FALSE(fs::exists(scratch / "desktop/CAD 批量打印 V0.1.0.desktop"));
}

TEST_F(WizardOnDisplay, InstallsTheShippedPackageThatThenPlots) {
  // Replaces the small test package with the shipped one before starting Setup.
  ASSERT_EQ(std::system(
                (std::string(VEL_SOURCE_DIR "/scripts/package --build " VEL_BINARY_DIR " --out ") +
                 (scratch / "Setup").string() + " 2>/dev/null")
                    .c_str()),
            0);
  start(20);
  WindowHandle w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = windowTitled(u"安装")) != 0; }));
  click(w, kNext);
  screenshot("setup-shipped-licence");
  click(w, kAccept);
  click(w, kNext);
  click(w, kNext);
  ASSERT_TRUE(
      waitFor([&] { return fs::exists(scratch / "desktop/CAD 批量打印 V0.1.0.desktop"); }, 60s));
  screenshot("setup-shipped-finish");
  click(w, kCancel);
  EXPECT_EQ(setup.exitStatus(30s), 0);
  fs::path out = scratch / "plots";
  EXPECT_EQ(
      std::system(("cd / && '" + (product() / "Velora").string() + "' plot --pdf-mode 1 --out '" +
                   out.string() + "' '" + (product() / "samples/frames_r2018_utf8.dxf").string() +
                   "' >/dev/null 2>&1")
                      .c_str()),
      0);
  EXPECT_TRUE(fs::exists(out / "frames_r2018_utf8.pdf"));
}

}  // namespace
}  // namespace vel
