// Errors of X requests caught rather than fatal. Windows of other clients vanish at any moment, so
// a request on one can fail with BadWindow at any time; Xlib's default handler would end the
// process. While a trap is set on a display, errors on that display are counted and otherwise
// ignored; errors on other displays go to the handler that was there before.
#pragma once

#include <X11/Xlib.h>

namespace vel::x11 {

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the replies of every request sent so far and tells whether any of them failed.
  bool failed();

 private:
  Display* display_;
  Display* outerDisplay_;
  int outerErrors_;
  XErrorHandler previous_;
};

}  // namespace vel::x11
