// A time limit on everything done over one X connection. Xlib waits for a reply for as long as
// it takes, so a server that stops answering (seen with Xvfb on a loaded machine: a request whose
// reply never comes) would hold the caller for ever. Past the limit the watchdog shuts the
// connection's socket; the waiting call then returns, Xlib takes the connection for lost, and,
// instead of ending the program as it otherwise would, every later call on that display returns
// at once. The display must still be closed with XCloseDisplay, inside the watchdog's life.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vel::x11 {

class ConnectionWatchdog {
 public:
  ConnectionWatchdog(Display* display, std::chrono::steady_clock::time_point limit);
  ~ConnectionWatchdog();
  ConnectionWatchdog(const ConnectionWatchdog&) = delete;
  ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

  // Moves the limit, earlier or later: a dialog's time is known only once it is shown.
  void setLimit(std::chrono::steady_clock::time_point limit);

  // The limit passed with the connection still in use, and it was cut.
  bool cutOff() const { return cutOff_; }

 private:
  void watch();

  // A duplicate of the connection's socket: shutting it down cuts the connection, and, being
  // ours until the watchdog ends, it cannot have become another file once Xlib closed its own.
  int socket_ = -1;
  XIOErrorHandler previousHandler_ = nullptr;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::chrono::steady_clock::time_point limit_;
  std::atomic<bool> cutOff_{false};
  std::thread thread_;  // last: it starts once the members it uses are made
};

}  // namespace vel::x11
