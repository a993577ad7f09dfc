// The real VelSaver program on an Xvfb of the test's own: the engine's start answering a save
// dialog that the test makes with real X windows, and the window front as a user meets it. The
// window is saved as PNGs under the build folder (screenshots/) for looking at.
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

constexpr char16_t kDialogTitle[] = u"另存 PDF 文件为";
constexpr char16_t kWindowCaption[] = u"自动保存PDF文件  Beta1";

int px(int twips) {
  return (twips + 7) / 15;
}
// Centres of the window front's controls, in window pixels (Frame1's offset added).
const ClientPoint kFolderBox{px(120 + 1320 + 4575 / 2), px(120 + 360 + 270 / 2)};
const ClientPoint kStartStop{px(4320 + 855 / 2), px(1080 + 495 / 2)};
const ClientPoint kExit{px(5400 + 855 / 2), px(1080 + 495 / 2)};

using vel::testing::waitFor;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

using Started = vel::testing::StartedProgram;

void start(Started& started, std::vector<std::string> args, std::vector<std::string> env,
           const fs::path& errors) {
  args.insert(args.begin(), VEL_BINARY_DIR "/bin/VelSaver");
  env.push_back("LANG=C.UTF-8");
  ASSERT_TRUE(started.start({std::move(args), std::move(env), {}, errors}));
}

TEST(VelSaverWithoutDisplay, SaysSoAndEndsAndRefusesAnEmptyArgument) {
  ScratchFolder scratch("velsaver-nodisplay");
  for (const auto& args :
       {std::vector<std::string>{(scratch / "3").string()},
        std::vector<std::string>{scratch.path().string()}, std::vector<std::string>{}}) {
    Started saver;
    start(saver, args, {"HOME=" + scratch.path().string()}, scratch / "errors.txt");
    EXPECT_EQ(saver.exitStatus(5s), 1);
    EXPECT_NE(readFile(scratch / "errors.txt").find("display"), std::string::npos);
  }
  // An empty argument is refused before anything is watched.
  Started saver;
  start(saver, {""}, {"HOME=" + scratch.path().string()}, scratch / "errors.txt");
  EXPECT_EQ(saver.exitStatus(5s), 2);
  EXPECT_EQ(readFile(scratch / "errors.txt"), "错误：\n参数错误！\n");
}

class VelSaverOnDisplay : public vel::testing::DesktopOnDisplay {
 protected:
  ScratchFolder scratch{"velsaver-display"};

  void startSaver(Started& saver, std::vector<std::string> args, const char* timeoutMs = "20000") {
    start(saver, std::move(args),
          {"DISPLAY=" + xvfb.displayName(), "HOME=" + scratch.path().string(),
           std::string("VELSAVER_TIMEOUT_MS=") + timeoutMs},
          scratch / "errors.txt");
  }

  // The PDF printer's dialog, made as the printer's own process would make it.
  struct SaveDialog {
    WindowHandle window = 0, field = 0, save = 0;
  };
  SaveDialog openDialog(const Text& proposed) {
    SaveDialog d;
    d.window = desktop->createTopLevel(kDialogTitle, u"#32770");
    d.field = desktop->createChild(d.window, proposed, u"ComboBox");
    d.save = desktop->createChild(d.window, u"保存(&S)", u"Button");
    desktop->createChild(d.window, u"取消", u"Button");
    XSelectInput(display, d.save, ButtonPressMask | ButtonReleaseMask);
    XSync(display, False);
    return d;
  }

  // The button events the dialog's Save button received, in order.
  std::vector<int> buttonEvents(std::chrono::milliseconds limit) {
    std::vector<int> types;
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && types.size() < 2) {
      while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ButtonPress || event.type == ButtonRelease) {
          EXPECT_EQ(event.xbutton.x, 1);
          EXPECT_EQ(event.xbutton.y, 1);
          types.push_back(event.type);
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return types;
  }

  WindowHandle windowTitled(const Text& title) {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && desktop->text(w) == title) return w;
    return 0;
  }

  void key(WindowHandle w, KeySym symbol, unsigned state) {
    ASSERT_TRUE(vel::testing::sendKey(display, w, symbol, state));
  }

  // Types ASCII text into the focused control.
  void type(WindowHandle w, const std::string& text) {
    for (char c : text) {
      if (c >= 'A' && c <= 'Z')
        key(w, XK_a + (c - 'A'), ShiftMask);
      else if (c == '_')
        key(w, XK_minus, ShiftMask);
      else
        key(w, static_cast<KeySym>(static_cast<unsigned char>(c)), 0);
      std::this_thread::sleep_for(5ms);
    }
  }

  struct Place {
    int x, y, width;
  };
  Place placeOf(WindowHandle w) {
    XWindowAttributes a;
    XGetWindowAttributes(display, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, a.width};
  }

  // The whole screen as a PNG.
  void screenshot(const std::string& name) {
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), name));
  }
};

// The engine's start for one frame: its output path without extension. The frame's file goes
// into the dialog whatever the printer proposed, Save is pressed, and the helper is gone.
TEST_F(VelSaverOnDisplay, AFramesStartAnswersItsDialogAndEnds) {
  Started saver;
  std::string outputPath = (scratch / "bpTmp4/3").string();
  startSaver(saver, {outputPath});
  std::this_thread::sleep_for(700ms);  // the printer takes its time to ask
  SaveDialog d = openDialog(u"planModel (1).pdf");

  EXPECT_EQ(buttonEvents(10s), (std::vector<int>{ButtonPress, ButtonRelease}));
  EXPECT_EQ(desktop->text(d.field), fromUtf8(outputPath + ".pdf"));
  EXPECT_EQ(saver.exitStatus(5s), 0);
  EXPECT_EQ(readFile(scratch / "errors.txt"), "");
}

TEST_F(VelSaverOnDisplay, AFramesStartWithoutDialogEndsAfterItsWait) {
  Started saver;
  startSaver(saver, {(scratch / "3").string()}, "800");
  EXPECT_EQ(saver.exitStatus(10s), 1);
  EXPECT_NE(readFile(scratch / "errors.txt").find("no save dialog"), std::string::npos);
}

// The window front by hand: a refused folder, then a typed one; started, it moves to the top
// right and numbers a dialog's file into the folder; stopped, and ended with its exit button.
TEST_F(VelSaverOnDisplay, TheWindowFrontAnswersDialogsIntoTheTypedFolder) {
  Started saver;
  startSaver(saver, {});
  WindowHandle w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = windowTitled(kWindowCaption)) != 0; }));
  Place opened = placeOf(w);
  EXPECT_EQ(opened.width, px(6615));
  screenshot("velsaver-window");

  click(w, kStartStop);
  WindowHandle box = 0;
  ASSERT_TRUE(waitFor([&] { return (box = windowTitled(u"错误：")) != 0; }));
  screenshot("velsaver-missing-folder");
  ASSERT_TRUE(waitFor([&] {
    if (WindowHandle b = windowTitled(u"错误：")) key(b, XK_Return, 0);
    return windowTitled(u"错误：") == 0;
  }));

  desktop->activate(w);
  click(w, kFolderBox);
  type(w, scratch.path().string());
  click(w, kStartStop);
  ASSERT_TRUE(waitFor([&] { return placeOf(w).y == 0; }, 5s));
  Place moved = placeOf(w);
  EXPECT_EQ(moved.x, 640 - moved.width);
  screenshot("velsaver-running");

  SaveDialog d = openDialog(u"planModel (1).pdf");
  EXPECT_EQ(buttonEvents(10s), (std::vector<int>{ButtonPress, ButtonRelease}));
  EXPECT_EQ(desktop->text(d.field), fromUtf8((scratch / "plan-001.pdf").string()));
  desktop->destroy(d.window);

  click(w, kStartStop);
  click(w, kExit);
  EXPECT_EQ(saver.exitStatus(5s), 0);
}

}  // namespace
}  // namespace vel
