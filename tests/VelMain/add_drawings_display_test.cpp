// The real velora on an Xvfb of the test's own: with a display, add-drawings shows the FLTK file
// chooser; the test types a name relative to the folder it shows and presses Enter, then closes
// the dialog shown again with Esc, and reads the list velora prints. Screenshots of the dialog go
// under the build folder (screenshots/).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../platform/xvfb_server.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/x11/x11_desktop.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/keysym.h>

#include "../platform/desktop_on_display.h"
#include "../platform/display_session.h"
#include "../platform/x_screenshot.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::waitFor;

class AddDrawingsOnDisplay : public testing::DesktopOnDisplay {
 protected:
  testing::ScratchFolder scratch{"velora-add-drawings"};
  testing::StartedProgram velora;

  void SetUp() override {
    DesktopOnDisplay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* name : {"a.dxf", "b.dxf", "c.DWG", "notes.txt"})
      std::ofstream(scratch / name) << "x";
  }
  void TearDown() override {
    velora.end();
    DesktopOnDisplay::TearDown();
  }

  void start() {
    // velora runs in another folder than the one its dialog shows.
    ASSERT_TRUE(velora.start(
        {{VEL_BINARY_DIR "/bin/velora", "add-drawings", "--folder", scratch.path().string()},
         {"DISPLAY=" + xvfb.displayName(), "LANG=C.UTF-8", "HOME=" + scratch.path().string()},
         scratch / "list.txt",
         {},
         "/"}));
  }

  WindowHandle dialog() {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && desktop->text(w) == u"添加图纸") return w;
    return 0;
  }

  // To the chooser shown now: the one a key was meant for may have been taken down meanwhile.
  void key(KeySym sym) {
    ASSERT_TRUE(testing::sendKey(
        display, [&] { return dialog(); }, sym));
    std::this_thread::sleep_for(30ms);
  }
};

TEST_F(AddDrawingsOnDisplay, ANameTypedInTheChooserIsListedAndEscEndsTheChoosing) {
  start();
  ASSERT_TRUE(waitFor([&] { return dialog() != 0; }));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), "add-drawings-dialog"));
  for (KeySym sym : {XK_b, XK_period, XK_d, XK_x, XK_f}) key(sym);
  key(XK_Return);

  // Shown again for the next choice; Esc closes it as a cancel.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(waitFor([&] { return dialog() != 0; }));
  std::this_thread::sleep_for(300ms);
  // Under load the chooser found may still be the first one, going down after Enter; an Esc sent
  // to it is lost with it. Sent again to the chooser shown now until velora ends.
  int status = -1;
  for (int attempt = 0; attempt < 5 && status == -1; ++attempt) {
    testing::sendKey(
        display, [&] { return dialog(); }, XK_Escape, 0, 5s);
    status = velora.exitStatus(3s);
  }
  EXPECT_EQ(status, 0);
  std::ifstream in(scratch / "list.txt");
  std::string list((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(list, (scratch / "b.dxf").string() + "\n");
}

}  // namespace
}  // namespace vel
