#include "vel/platform/desktop_windows.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "vel/platform/text.h"

namespace vel {
namespace {

// Windows in z-order, topmost first, as the system enumerates them. Calls on a handle that is not
// (or no longer) a window do nothing and read as empty, as the system's calls fail quietly.
class InMemoryDesktop final : public DesktopWindows {
 public:
  WindowHandle createTopLevel(const Text& title, const Text& className) override {
    std::lock_guard lock(mutex_);
    WindowHandle handle = nextHandle_++;
    // A new window opens on top but does not take the focus from the active one.
    windows_.insert(windows_.begin(), Window{handle, title, className});
    return handle;
  }

  void destroy(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    std::erase_if(windows_, [&](const Window& w) { return w.handle == window; });
    if (active_ == window) active_ = 0;
  }

  void setText(WindowHandle window, const Text& text) override {
    std::lock_guard lock(mutex_);
    if (auto it = find(window); it != windows_.end()) it->text = text;
  }

  Text text(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    auto it = find(window);
    return it != windows_.end() ? it->text : Text{};
  }

  std::vector<WindowHandle> topLevelWindows() override {
    std::lock_guard lock(mutex_);
    std::vector<WindowHandle> handles;
    for (const auto& w : windows_) handles.push_back(w.handle);
    return handles;
  }

  void activate(WindowHandle window) override {
    std::lock_guard lock(mutex_);
    auto it = find(window);
    if (it == windows_.end()) return;
    std::rotate(windows_.begin(), it, it + 1);
    active_ = window;
  }

  WindowHandle activeWindow() override {
    std::lock_guard lock(mutex_);
    return active_;
  }

 private:
  struct Window {
    WindowHandle handle;
    Text text;
    Text className;
  };

  std::vector<Window>::iterator find(WindowHandle window) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const Window& w) { return w.handle == window; });
  }

  std::mutex mutex_;
  std::vector<Window> windows_;
  WindowHandle nextHandle_ = 1;
  WindowHandle active_ = 0;
};

std::mutex desktopMutex;
std::shared_ptr<DesktopWindows> currentDesktop;

bool startsWithIgnoreCase(const Text& text, const Text& prefix) {
  // Folding can change lengths (ß), so compare the folded forms rather than cut the raw text.
  Text folded = foldCase(text);
  Text foldedPrefix = foldCase(prefix);
  return folded.size() >= foldedPrefix.size() &&
         folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

}  // namespace

DesktopWindows::~DesktopWindows() = default;

std::shared_ptr<DesktopWindows> makeInMemoryDesktop() {
  return std::make_shared<InMemoryDesktop>();
}

void setDesktopWindows(std::shared_ptr<DesktopWindows> desktop) {
  std::lock_guard lock(desktopMutex);
  currentDesktop = std::move(desktop);
}

std::shared_ptr<DesktopWindows> desktopWindows() {
  std::lock_guard lock(desktopMutex);
  if (!currentDesktop) currentDesktop = makeInMemoryDesktop();
  return currentDesktop;
}

void activateWindowByTitle(const Text& title) {
  if (title.empty()) throw Failure(err::kInvalidCall);
  auto desktop = desktopWindows();
  auto windows = desktop->topLevelWindows();
  for (WindowHandle w : windows) {
    if (equalsIgnoreCase(desktop->text(w), title)) return desktop->activate(w);
  }
  for (WindowHandle w : windows) {
    if (startsWithIgnoreCase(desktop->text(w), title)) return desktop->activate(w);
  }
  throw Failure(err::kInvalidCall);
}

}  // namespace vel
