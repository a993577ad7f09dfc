// Ctrl-C during a batch plot only asks: the plot stops at its next yield, after the frame it is
// plotting. A run of worker processes also takes SIGTERM as a request, so that it can pass it on
// to its workers instead of leaving them behind; SIGHUP (the terminal closed under a run) is taken
// the same way, so a run started from a window that is closed still removes its temporary files.
#pragma once

namespace vel::app {

class InterruptAsksToCancel {
 public:
  explicit InterruptAsksToCancel(bool alsoTermination = false);
  ~InterruptAsksToCancel();
  InterruptAsksToCancel(const InterruptAsksToCancel&) = delete;
  InterruptAsksToCancel& operator=(const InterruptAsksToCancel&) = delete;

 private:
  bool termination_;
  void (*previousInterrupt_)(int) = nullptr;
  void (*previousTermination_)(int) = nullptr;
  void (*previousHangUp_)(int) = nullptr;
};

// Since the innermost InterruptAsksToCancel began.
bool interruptAsked();
bool terminationAsked();
// The signal that asked for termination (SIGTERM or SIGHUP), 0 when none did.
int terminationSignal();

}  // namespace vel::app
