// Window properties as the desktop reads and writes them: the window's text (_NET_WM_NAME in
// UTF-8, else the ICCCM WM_NAME in whatever encoding it was written), its class (WM_CLASS), and
// the few properties of the root window a window manager keeps.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel::x11 {

struct Atoms {
  explicit Atoms(Display* display);
  Atom netWmName;
  Atom utf8String;
  Atom wmState;  // set by a window manager on the client windows it manages
  Atom netActiveWindow;
  Atom netSupported;
};

Text readWindowText(Display* display, const Atoms& atoms, Window window);
// Both names, so that readers of either see the new text.
void writeWindowText(Display* display, const Atoms& atoms, Window window, const Text& text);

// The class half of WM_CLASS; empty when the window has none.
Text readClassName(Display* display, Window window);
// Instance and class both set to `className`.
void writeClassName(Display* display, Window window, const Text& className);

bool hasProperty(Display* display, Window window, Atom property);
// A property holding one window (_NET_ACTIVE_WINDOW); nothing when absent.
std::optional<Window> windowProperty(Display* display, Window window, Atom property);
// A property holding a list of atoms (_NET_SUPPORTED).
std::vector<Atom> atomListProperty(Display* display, Window window, Atom property);

}  // namespace vel::x11
