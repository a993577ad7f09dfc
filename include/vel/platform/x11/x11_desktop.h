// The desktop's windows on an X display: the windows of every client connected to it, as the
// system's window calls reach the windows of every process.
//
// How the system's notions map onto X: a top-level window is a client window (the one a window
// manager marks with WM_STATE, found inside the manager's frame) or, on a display without a
// manager, a child of the root window; a child window is an X subwindow; the window text is
// _NET_WM_NAME, else WM_NAME; the class name is the class half of WM_CLASS; a window is visible
// when it is viewable (mapped, and its ancestors too). Setting the text rewrites both names, and
// the button messages are ButtonPress/ButtonRelease events of button 1 sent to the window, so the
// owner sees them as a click at that point.
#pragma once

#include <memory>

#include "vel/platform/desktop_windows.h"

namespace vel {

// A desktop on its own connection to the display named `displayName` ($DISPLAY when null); null
// when the display cannot be opened.
std::shared_ptr<DesktopWindows> openX11Desktop(const char* displayName = nullptr);

}  // namespace vel
