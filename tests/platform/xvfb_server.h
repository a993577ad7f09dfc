// An X server of the test's own: Xvfb on a display number it picks itself (-displayfd), so that
// tests running at the same time never share or fight over a display.
#pragma once

#include <sys/types.h>

#include <string>

namespace vel::testing {

class XvfbServer {
 public:
  // Starts Xvfb and waits until it accepts connections. `screen` is WIDTHxHEIGHTxDEPTH.
  explicit XvfbServer(const std::string& screen = "640x480x24");
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // ":N"; empty when Xvfb is not installed or could not start (tests then skip).
  const std::string& displayName() const { return displayName_; }
  pid_t pid() const { return pid_; }  // the server's process, to stop and go on with

 private:
  pid_t pid_ = -1;
  std::string displayName_;
};

}  // namespace vel::testing
