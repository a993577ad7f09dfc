// The real velora on an Xvfb of the test's own: with a display, add-drawings shows the FLTK file
// chooser; the test types a name relative to the folder it shows and presses Enter, then closes
// the dialog shown again with Esc, and reads the list velora prints. Screenshots of the dialog go
// under the build folder (screenshots/).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../platform/xvfb_server.h"
#include "scratch_folder.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/x11/x11_desktop.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/keysym.h>

#include "../platform/x_screenshot.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

class AddDrawingsOnDisplay : public ::testing::Test {
 protected:
  testing::XvfbServer xvfb;
  testing::ScratchFolder scratch{"velora-add-drawings"};
  Display* display = nullptr;
  std::shared_ptr<DesktopWindows> desktop;
  pid_t velora = -1;

  void SetUp() override {
    if (xvfb.displayName().empty()) GTEST_SKIP() << "Xvfb cannot start";
    display = XOpenDisplay(xvfb.displayName().c_str());
    ASSERT_NE(display, nullptr);
    desktop = openX11Desktop(xvfb.displayName().c_str());
    ASSERT_NE(desktop, nullptr);
    for (const char* name : {"a.dxf", "b.dxf", "notes.txt"}) std::ofstream(scratch / name) << "x";
  }
  void TearDown() override {
    if (velora > 0) {
      kill(velora, SIGTERM);
      waitpid(velora, nullptr, 0);
    }
    desktop.reset();
    if (display) XCloseDisplay(display);
  }

  void start() {
    std::vector<std::string> env{"DISPLAY=" + xvfb.displayName(), "LANG=C.UTF-8",
                                 "HOME=" + scratch.path().string()};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = VEL_BINARY_DIR "/bin/velora", folder = scratch.path().string();
    std::vector<char*> argv{program.data(), const_cast<char*>("add-drawings"),
                            const_cast<char*>("--folder"), folder.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    std::string out = (scratch / "list.txt").string();
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0644);
    // velora runs in another folder than the one its dialog shows.
    posix_spawn_file_actions_addchdir_np(&files, "/");
    ASSERT_EQ(posix_spawn(&velora, program.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
  }

  WindowHandle dialog() {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && desktop->text(w) == u"添加图纸") return w;
    return 0;
  }

  void key(WindowHandle w, KeySym sym) {
    for (int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = display;
      e.xkey.window = w;
      e.xkey.root = DefaultRootWindow(display);
      e.xkey.keycode = XKeysymToKeycode(display, sym);
      e.xkey.same_screen = True;
      XSendEvent(display, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(display);
    std::this_thread::sleep_for(30ms);
  }

  int exitStatus() {
    int status = -1;
    if (!waitFor([&] { return waitpid(velora, &status, WNOHANG) == velora; })) return -1;
    velora = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(AddDrawingsOnDisplay, ANameTypedInTheChooserIsListedAndEscEndsTheChoosing) {
  start();
  WindowHandle w = 0;
  ASSERT_TRUE(waitFor([&] { return (w = dialog()) != 0; }));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(testing::saveScreenshot(display, DefaultRootWindow(display), "add-drawings-dialog"));
  for (KeySym sym : {XK_b, XK_period, XK_d, XK_x, XK_f}) key(w, sym);
  key(w, XK_Return);

  // Shown again for the next choice; Esc closes it as a cancel.
  std::this_thread::sleep_for(1s);
  WindowHandle again = 0;
  ASSERT_TRUE(waitFor([&] { return (again = dialog()) != 0; }));
  std::this_thread::sleep_for(300ms);
  key(again, XK_Escape);
  EXPECT_EQ(exitStatus(), 0);
  std::ifstream in(scratch / "list.txt");
  std::string list((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(list, (scratch / "b.dxf").string() + "\n");
}

}  // namespace
}  // namespace vel
