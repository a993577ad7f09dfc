// Keys sent to windows that their program maps, remaps and takes down as it pleases. A window
// found a moment ago can be gone when the event reaches the server (a dialog shown again for the
// next choice); Xlib's default answer to that error is to end the test. So every event here waits
// until its window is mapped and viewable, traps the server's errors, and when the window went
// away finds it anew and sends again.
#pragma once

#include <chrono>
#include <functional>

// Xlib last: its macros (None, Bool, Status) would break headers included before it.
#include <X11/Xlib.h>

namespace vel::testing {

// True once `window` is mapped and viewable; false when it is not after `limit` or is gone.
bool waitViewable(Display* display, Window window,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

// One key pressed and released in the window `find` returns (KeySym from <X11/keysym.h>, `state`
// the modifier mask), synced so that the program has it before the test goes on. `find` is asked
// again after every failed try (0: not there yet). False when no window took it within `limit`.
bool sendKey(Display* display, const std::function<Window()>& find, KeySym symbol,
             unsigned state = 0, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The same for a window the test holds: retried while it is not yet viewable.
bool sendKey(Display* display, Window window, KeySym symbol, unsigned state = 0,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace vel::testing
