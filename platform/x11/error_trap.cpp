#include "platform/x11/error_trap.h"

namespace vel::x11 {
namespace {

// Xlib calls the handler on the thread that made the failing request.
thread_local Display* trappedDisplay = nullptr;
thread_local int trappedErrors = 0;
thread_local XErrorHandler outerHandler = nullptr;

int countError(Display* display, XErrorEvent* event) {
  if (display == trappedDisplay) {
    ++trappedErrors;
    return 0;
  }
  return outerHandler ? outerHandler(display, event) : 0;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), outerDisplay_(trappedDisplay), outerErrors_(trappedErrors) {
  XSync(display_, False);  // errors of earlier requests are not this trap's
  trappedDisplay = display_;
  trappedErrors = 0;
  previous_ = XSetErrorHandler(countError);
  if (previous_ != countError) outerHandler = previous_;
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
  trappedDisplay = outerDisplay_;
  trappedErrors = outerErrors_;
}

bool ErrorTrap::failed() {
  XSync(display_, False);
  return trappedErrors > 0;
}

}  // namespace vel::x11
