#include "vel/platform/event_pump.h"

#include <memory>
#include <mutex>
#include <utility>

namespace vel {
namespace {

std::mutex pumpMutex;
std::shared_ptr<const std::function<void()>> currentPump;

}  // namespace

void setEventPump(std::function<void()> pump) {
  auto next = pump ? std::make_shared<const std::function<void()>>(std::move(pump)) : nullptr;
  std::lock_guard lock(pumpMutex);
  currentPump = std::move(next);
}

void doEvents() {
  std::shared_ptr<const std::function<void()>> pump;
  {
    std::lock_guard lock(pumpMutex);
    pump = currentPump;
  }
  // Called outside the lock: a pump may replace itself or yield again, as message loops do.
  if (pump) (*pump)();
}

}  // namespace vel
