// The process-wide answer source for prompts; until one is set every request is cancelled.
#include <mutex>

#include "vel/velhost.h"

namespace vel::host {
namespace {

class CancelEverything : public InputSource {
 public:
  std::optional<Point3> getPoint(const Text&) override { return std::nullopt; }
  std::optional<long long> getInteger(const Text&) override { return std::nullopt; }
  PickAnswer pickEntity(const Text&) override { return {}; }
  SelectionAnswer selectOnScreen(const Text&) override { return {}; }
  // Nobody asked, so nobody is told.
  void showMessage(const Text&) override {}
};

std::mutex sourceMutex;
std::shared_ptr<InputSource>& current() {
  static std::shared_ptr<InputSource> source;
  return source;
}

}  // namespace

void setInputSource(std::shared_ptr<InputSource> source) {
  std::lock_guard lock(sourceMutex);
  current() = std::move(source);
}

std::shared_ptr<InputSource> inputSource() {
  std::lock_guard lock(sourceMutex);
  if (!current()) current() = std::make_shared<CancelEverything>();
  return current();
}

}  // namespace vel::host
