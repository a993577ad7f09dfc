#include "platform/x11/connection_watchdog.h"

#include <sys/socket.h>
#include <unistd.h>

namespace vel::x11 {
namespace {

// Xlib's handlers of a lost connection are the program's, not the display's: while a watchdog
// runs, a cut connection of its display is met in silence, and any other display goes to the
// handler that was there before.
std::atomic<Display*> watchedDisplay{nullptr};
std::atomic<XIOErrorHandler> outerHandler{nullptr};

int quietOnCut(Display* display) {
  if (display == watchedDisplay.load()) return 0;
  XIOErrorHandler outer = outerHandler.load();
  return outer ? outer(display) : 0;
}

// Called after the handler above; returning, rather than exiting as Xlib's own does, leaves the
// display dead but the program running.
void keepRunning(Display*, void*) {}

}  // namespace

ConnectionWatchdog::ConnectionWatchdog(Display* display,
                                       std::chrono::steady_clock::time_point limit)
    : socket_(::dup(ConnectionNumber(display))),
      previousHandler_(XSetIOErrorHandler(quietOnCut)),
      limit_(limit),
      thread_([this] { watch(); }) {
  if (previousHandler_ != quietOnCut) outerHandler = previousHandler_;
  watchedDisplay = display;
  XSetIOErrorExitHandler(display, keepRunning, nullptr);
}

ConnectionWatchdog::~ConnectionWatchdog() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  thread_.join();
  watchedDisplay = nullptr;
  XSetIOErrorHandler(previousHandler_);
  if (socket_ >= 0) ::close(socket_);
}

void ConnectionWatchdog::setLimit(std::chrono::steady_clock::time_point limit) {
  {
    std::lock_guard lock(mutex_);
    limit_ = limit;
  }
  ended_.notify_all();
}

void ConnectionWatchdog::watch() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::chrono::steady_clock::time_point limit = limit_;
    if (ended_.wait_until(lock, limit, [this, limit] { return done_ || limit_ != limit; })) {
      if (done_) return;
      continue;  // a new limit
    }
    break;
  }
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_RDWR);
  cutOff_ = true;
}

}  // namespace vel::x11
