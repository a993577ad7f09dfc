#include "display_events.h"

#include <thread>

namespace vel::testing {
namespace {

// Xlib calls the handler on the thread that made the failing request; a test sends from one
// thread, so the count is that thread's.
thread_local int trappedErrors = 0;
int countError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}

// Counts the server's errors for the requests made while it lives, instead of ending the process.
class ErrorCount {
 public:
  explicit ErrorCount(Display* display) : display_(display) {
    XSync(display_, False);  // errors of earlier requests are not ours
    trappedErrors = 0;
    previous_ = XSetErrorHandler(countError);
  }
  ~ErrorCount() { XSetErrorHandler(previous_); }
  ErrorCount(const ErrorCount&) = delete;
  ErrorCount& operator=(const ErrorCount&) = delete;

  bool any() {
    XSync(display_, False);
    return trappedErrors > 0;
  }

 private:
  Display* display_;
  XErrorHandler previous_;
};

bool viewable(Display* display, Window window) {
  if (window == 0) return false;
  ErrorCount errors(display);
  XWindowAttributes attributes{};
  bool got = XGetWindowAttributes(display, window, &attributes) != 0;
  return !errors.any() && got && attributes.map_state == IsViewable;
}

// Press and release, delivered without an error from the server.
bool deliverKey(Display* display, Window window, KeySym symbol, unsigned state) {
  ErrorCount errors(display);
  for (int type : {KeyPress, KeyRelease}) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = display;
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(display);
    e.xkey.keycode = XKeysymToKeycode(display, symbol);
    e.xkey.state = state;
    e.xkey.same_screen = True;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  }
  return !errors.any();
}

}  // namespace

bool waitViewable(Display* display, Window window, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!viewable(display, window)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool sendKey(Display* display, const std::function<Window()>& find, KeySym symbol, unsigned state,
             std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Window window = find();
    if (viewable(display, window) && deliverKey(display, window, symbol, state)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool sendKey(Display* display, Window window, KeySym symbol, unsigned state,
             std::chrono::milliseconds limit) {
  return sendKey(
      display, [window] { return window; }, symbol, state, limit);
}

}  // namespace vel::testing
