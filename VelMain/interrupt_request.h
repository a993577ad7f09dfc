// Ctrl-C during a batch plot only asks: the plot stops at its next yield, after the frame it is
// plotting. A run of worker processes also takes SIGTERM as a request, so that it can pass it on
// to its workers instead of leaving them behind.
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
};

// Since the innermost InterruptAsksToCancel began.
bool interruptAsked();
bool terminationAsked();

}  // namespace vel::app
