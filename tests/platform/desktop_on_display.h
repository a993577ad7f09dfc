// A display test's fixture: an Xvfb of its own, a connection to it for sending events, and the
// desktop's window calls on it, as a user's programs would find the windows. A fixture that
// adds to SetUp calls this one's first and returns when it skipped or failed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "vel/platform/desktop_windows.h"
#include "vel/platform/x11/x11_desktop.h"
#include "xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would break headers included before it.
#include <X11/Xlib.h>

namespace vel::testing {

class DesktopOnDisplay : public ::testing::Test {
 protected:
  XvfbServer xvfb;
  Display* display = nullptr;
  std::shared_ptr<DesktopWindows> desktop;

  void SetUp() override {
    if (xvfb.displayName().empty()) GTEST_SKIP() << "Xvfb cannot start";
    display = XOpenDisplay(xvfb.displayName().c_str());
    ASSERT_NE(display, nullptr);
    desktop = openX11Desktop(xvfb.displayName().c_str());
    ASSERT_NE(desktop, nullptr);
  }

  void TearDown() override {
    desktop.reset();
    if (display) XCloseDisplay(display);
    display = nullptr;
  }

  // A left click at a point of the window, with time for the program to take it in.
  void click(WindowHandle w, ClientPoint at) {
    desktop->leftButtonDown(w, at);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    desktop->leftButtonUp(w, at);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
};

}  // namespace vel::testing
