// Top-level windows of the desktop as other programs see them: titles, activation. The in-memory
// backend serves programs without a display and unit tests; an X11 backend joins it later.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vel/automation.h"

namespace vel {

using WindowHandle = std::uint64_t;  // 0 is no window

class VEL_API DesktopWindows {
 public:
  virtual ~DesktopWindows();
  virtual WindowHandle createTopLevel(const Text& title, const Text& className) = 0;
  virtual void destroy(WindowHandle window) = 0;
  virtual void setText(WindowHandle window, const Text& text) = 0;
  virtual Text text(WindowHandle window) = 0;
  virtual std::vector<WindowHandle> topLevelWindows() = 0;
  virtual void activate(WindowHandle window) = 0;
  virtual WindowHandle activeWindow() = 0;
};

VEL_API std::shared_ptr<DesktopWindows> makeInMemoryDesktop();
VEL_API void setDesktopWindows(std::shared_ptr<DesktopWindows> desktop);
VEL_API std::shared_ptr<DesktopWindows> desktopWindows();  // in-memory until set

// AppActivate by title: the first top-level window whose text equals the title (case-
// insensitively), else one whose text begins with it; runtime error 5 when there is none.
VEL_API void activateWindowByTitle(const Text& title);

}  // namespace vel
