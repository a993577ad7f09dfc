#include "dialog_answerer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "vel/platform/text.h"
#include "vel/platform/x11/x11_desktop.h"
#include "x_screenshot.h"

// After everything else, whose names Xlib's macros (None, Bool) would clobber.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace vel::testing {
namespace {

using namespace std::chrono_literals;

void screenshot(const std::string& displayName, const std::string& name) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return;
  saveScreenshot(display, DefaultRootWindow(display), name);
  XCloseDisplay(display);
}

void type(const std::string& displayName, WindowHandle field, const std::string& keys) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return;
  for (char key : keys) {
    KeySym sym = key == '\b'     ? XK_BackSpace
                 : key == '\r'   ? XK_Return
                 : key == '\x1b' ? XK_Escape
                                 : static_cast<KeySym>(static_cast<unsigned char>(key));
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.display = display;
    e.xkey.window = field;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.keycode = XKeysymToKeycode(display, sym);
    e.xkey.same_screen = True;
    XSendEvent(display, field, False, KeyPressMask, &e);
  }
  XSync(display, False);
  XCloseDisplay(display);
}

// The child's whole life; what it saw goes to `out` as lines: "found", then "proposed <text>",
// then one "window <class>|<text>" per descendant.
void answer(const std::string& displayName, const DialogScript& script, int out) {
  std::string report;
  auto desktop = openX11Desktop(displayName.c_str());
  WindowHandle dialog = 0;
  for (auto until = std::chrono::steady_clock::now() + 10s;
       desktop && !dialog && std::chrono::steady_clock::now() < until;) {
    for (WindowHandle w : desktop->topLevelWindows())
      if (desktop->isVisible(w) && desktop->text(w) == script.title) dialog = w;
    if (!dialog) std::this_thread::sleep_for(50ms);
  }
  if (dialog) {
    report += "found\n";
    if (!script.screenshot.empty()) {
      std::this_thread::sleep_for(300ms);  // the dialog has drawn itself
      screenshot(displayName, script.screenshot + "-proposed");
    }
    WindowHandle button = 0, field = 0;
    for (WindowHandle w : descendantWindows(*desktop, dialog)) {
      Text className = desktop->className(w), text = desktop->text(w);
      report += "window " + toUtf8(className) + "|" + toUtf8(text) + "\n";
      if (toUpper(className).find(u"COMBOBOX") != Text::npos) {
        report += "proposed " + toUtf8(text) + "\n";
        field = w;
        if (script.name) {
          desktop->setText(w, *script.name);
          desktop->setText(w, *script.name);
        }
      } else if (!script.button.empty() && text == script.button) {
        button = w;
      }
    }
    if (field && !script.typed.empty()) type(displayName, field, script.typed);
    if (!script.screenshot.empty()) {
      std::this_thread::sleep_for(300ms);  // the dialog shows the new name
      screenshot(displayName, script.screenshot + "-answered");
    }
    if (button) {
      desktop->leftButtonDown(button, {1, 1});
      desktop->leftButtonUp(button, {1, 1});
    }
  }
  for (std::size_t done = 0; done < report.size();) {
    ssize_t n = write(out, report.data() + done, report.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

DialogAnswerer::DialogAnswerer(const std::string& displayName, const DialogScript& script) {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    answer(displayName, script, fds[1]);
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  from_ = fds[0];
}

DialogAnswerer::~DialogAnswerer() {
  finish();
}

DialogSeen DialogAnswerer::finish() {
  DialogSeen seen;
  if (from_ < 0) return seen;
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = read(from_, buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  close(from_);
  from_ = -1;
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  pid_ = -1;
  for (std::size_t at = 0; at < report.size();) {
    std::size_t end = report.find('\n', at);
    std::string line = report.substr(at, end - at);
    at = end == std::string::npos ? report.size() : end + 1;
    if (line == "found") seen.found = true;
    if (line.starts_with("window ")) seen.windows.push_back(line.substr(7));
    if (line.starts_with("proposed ")) seen.proposedName = line.substr(9);
  }
  return seen;
}

}  // namespace vel::testing
