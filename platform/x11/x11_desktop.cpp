#include "vel/platform/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>

#include "platform/x11/error_trap.h"
#include "platform/x11/properties.h"

namespace vel {
namespace {

using x11::Atoms;
using x11::ErrorTrap;

class X11Desktop final : public DesktopWindows {
 public:
  explicit X11Desktop(Display* display)
      : display_(display), root_(DefaultRootWindow(display)), atoms_(display) {}
  ~X11Desktop() override { XCloseDisplay(display_); }

  WindowHandle createTopLevel(const Text& title, const Text& className) override {
    std::lock_guard lock(mutex_);
    return create(root_, title, className, 400, 300);
  }

  WindowHandle createChild(WindowHandle parent, const Text& text, const Text& className) override {
    std::lock_guard lock(mutex_);
    return create(parent, text, className, 80, 24);
  }

  void setVisible(WindowHandle window, bool visible) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    if (visible)
      XMapWindow(display_, window);
    else
      XUnmapWindow(display_, window);
  }

  void destroy(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    XDestroyWindow(display_, window);
  }

  std::vector<WindowHandle> topLevelWindows() override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    std::vector<WindowHandle> windows;
    std::vector<Window> stacked = children(root_);
    // The root lists its children bottom first; the desktop lists the topmost first.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it) windows.push_back(clientOf(*it));
    return windows;
  }

  std::vector<WindowHandle> childWindows(WindowHandle parent) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    std::vector<Window> inside = children(parent);
    return {inside.begin(), inside.end()};
  }

  bool isVisible(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    XWindowAttributes attributes{};
    return window != 0 && XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  Text text(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    return window ? x11::readWindowText(display_, atoms_, window) : Text{};
  }

  Text className(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    return window ? x11::readClassName(display_, window) : Text{};
  }

  void setText(WindowHandle window, const Text& text) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    if (window) x11::writeWindowText(display_, atoms_, window, text);
  }

  void leftButtonDown(WindowHandle window, ClientPoint at) override {
    std::lock_guard lock(mutex_);
    sendButton(window, at, ButtonPress);
  }

  void leftButtonUp(WindowHandle window, ClientPoint at) override {
    std::lock_guard lock(mutex_);
    sendButton(window, at, ButtonRelease);
  }

  // Through the window manager where there is one (it decides about focus and stacking);
  // otherwise raised and focused directly.
  void activate(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    if (!window) return;
    if (managerSupports(atoms_.netActiveWindow)) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = atoms_.netActiveWindow;
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2;  // the request comes from a tool acting for the user
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
      return;
    }
    XRaiseWindow(display_, window);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable)
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  }

  WindowHandle activeWindow() override {
    std::lock_guard lock(mutex_);
    ErrorTrap trap(display_);
    if (managerSupports(atoms_.netActiveWindow)) {
      auto active = x11::windowProperty(display_, root_, atoms_.netActiveWindow);
      return active ? *active : 0;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root_) return 0;
    Window topLevel = topLevelAncestor(focus);
    return topLevel ? clientOf(topLevel) : 0;
  }

 private:
  WindowHandle create(Window parent, const Text& text, const Text& className, unsigned width,
                      unsigned height) {
    ErrorTrap trap(display_);
    int screen = DefaultScreen(display_);
    Window window = XCreateSimpleWindow(display_, parent, 0, 0, width, height, 0,
                                        BlackPixel(display_, screen), WhitePixel(display_, screen));
    if (trap.failed()) return 0;
    x11::writeClassName(display_, window, className);
    x11::writeWindowText(display_, atoms_, window, text);
    XMapWindow(display_, window);
    return window;
  }

  // In stacking order, bottom first: the order they were made in, unless restacked since.
  std::vector<Window> children(Window parent) {
    Window root = None, up = None;
    Window* list = nullptr;
    unsigned count = 0;
    if (!parent || !XQueryTree(display_, parent, &root, &up, &list, &count)) return {};
    std::vector<Window> windows(list, list + count);
    if (list) XFree(list);
    return windows;
  }

  Window parentOf(Window window) {
    Window root = None, up = None;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &up, &list, &count)) return None;
    if (list) XFree(list);
    return up;
  }

  // The child of the root that holds `window`; None when the window is gone.
  Window topLevelAncestor(Window window) {
    for (Window up = parentOf(window); up != None; window = up, up = parentOf(window))
      if (up == root_) return window;
    return None;
  }

  // A window manager puts each client window into a frame of its own; the client is the window
  // inside marked with WM_STATE. Without a manager (or for windows it leaves alone) the child
  // of the root is the window itself.
  Window clientOf(Window rootChild) {
    if (x11::hasProperty(display_, rootChild, atoms_.wmState)) return rootChild;
    std::vector<Window> pending = children(rootChild);
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (x11::hasProperty(display_, pending[i], atoms_.wmState)) return pending[i];
      std::vector<Window> inside = children(pending[i]);
      pending.insert(pending.end(), inside.begin(), inside.end());
    }
    return rootChild;
  }

  bool managerSupports(Atom hint) {
    auto supported = x11::atomListProperty(display_, root_, atoms_.netSupported);
    return std::find(supported.begin(), supported.end(), hint) != supported.end();
  }

  void sendButton(WindowHandle window, ClientPoint at, int type) {
    ErrorTrap trap(display_);
    if (!window) return;
    XEvent event{};
    XButtonEvent& button = event.xbutton;
    button.type = type;
    button.display = display_;
    button.window = window;
    button.root = root_;
    button.subwindow = None;
    button.time = CurrentTime;
    button.x = at.x;
    button.y = at.y;
    Window child = None;
    XTranslateCoordinates(display_, window, root_, at.x, at.y, &button.x_root, &button.y_root,
                          &child);
    button.state = type == ButtonRelease ? Button1Mask : 0;  // the state before the event
    button.button = Button1;
    button.same_screen = True;
    XSendEvent(display_, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
  }

  std::mutex mutex_;  // Xlib's calls on one display are not safe from several threads at once
  Display* display_;
  Window root_;
  Atoms atoms_;
};

}  // namespace

std::shared_ptr<DesktopWindows> openX11Desktop(const char* displayName) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return nullptr;
  return std::make_shared<X11Desktop>(display);
}

}  // namespace vel
