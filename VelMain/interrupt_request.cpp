#include "VelMain/interrupt_request.h"

#include <csignal>

namespace vel::app {
namespace {

volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t terminated = 0;

extern "C" void onInterrupt(int) {
  interrupted = 1;
}

extern "C" void onTermination(int signal) {
  terminated = signal;
}

}  // namespace

InterruptAsksToCancel::InterruptAsksToCancel(bool alsoTermination) : termination_(alsoTermination) {
  interrupted = 0;
  terminated = 0;
  previousInterrupt_ = std::signal(SIGINT, onInterrupt);
  if (termination_) {
    previousTermination_ = std::signal(SIGTERM, onTermination);
    previousHangUp_ = std::signal(SIGHUP, onTermination);
  }
}

InterruptAsksToCancel::~InterruptAsksToCancel() {
  std::signal(SIGINT, previousInterrupt_ == SIG_ERR ? SIG_DFL : previousInterrupt_);
  if (termination_) {
    std::signal(SIGTERM, previousTermination_ == SIG_ERR ? SIG_DFL : previousTermination_);
    std::signal(SIGHUP, previousHangUp_ == SIG_ERR ? SIG_DFL : previousHangUp_);
  }
}

bool interruptAsked() {
  return interrupted != 0;
}

bool terminationAsked() {
  return terminated != 0;
}

int terminationSignal() {
  return terminated;
}

}  // namespace vel::app
