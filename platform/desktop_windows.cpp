#include "vel/platform/desktop_windows.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "vel/platform/text.h"

namespace vel {

struct InMemoryDesktop::State {
  struct Window {
    WindowHandle parent = 0;  // 0 for a top-level window
    Text text;
    Text className;
    bool visible = true;
    std::vector<WindowHandle> children;
    int clicks = 0;
    std::function<void()> onClick;
  };

  Window* find(WindowHandle handle) {
    auto it = windows.find(handle);
    return it != windows.end() ? &it->second : nullptr;
  }

  WindowHandle add(WindowHandle parent, const Text& text, const Text& className) {
    WindowHandle handle = nextHandle++;
    Window& w = windows[handle];
    w.parent = parent;
    w.text = text;
    w.className = className;
    return handle;
  }

  // The window and everything inside it, children before their parent.
  void collect(WindowHandle handle, std::vector<WindowHandle>& out) {
    for (WindowHandle child : windows.at(handle).children) collect(child, out);
    out.push_back(handle);
  }

  std::mutex mutex;
  std::unordered_map<WindowHandle, Window> windows;
  std::vector<WindowHandle> topLevels;  // z-order, topmost first
  std::vector<SentMessage> messages;
  WindowHandle nextHandle = 1;
  WindowHandle active = 0;
  WindowHandle pressed = 0;  // where the left button went down and has not come up yet
};

InMemoryDesktop::InMemoryDesktop() : state_(std::make_unique<State>()) {}
InMemoryDesktop::~InMemoryDesktop() = default;

WindowHandle InMemoryDesktop::createTopLevel(const Text& title, const Text& className) {
  std::lock_guard lock(state_->mutex);
  WindowHandle handle = state_->add(0, title, className);
  state_->topLevels.insert(state_->topLevels.begin(), handle);
  return handle;
}

WindowHandle InMemoryDesktop::createChild(WindowHandle parent, const Text& text,
                                          const Text& className) {
  std::lock_guard lock(state_->mutex);
  if (!state_->find(parent)) return 0;
  WindowHandle handle = state_->add(parent, text, className);
  state_->find(parent)->children.push_back(handle);
  return handle;
}

void InMemoryDesktop::setVisible(WindowHandle window, bool visible) {
  std::lock_guard lock(state_->mutex);
  if (auto* w = state_->find(window)) w->visible = visible;
}

void InMemoryDesktop::destroy(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  State::Window* w = state_->find(window);
  if (!w) return;
  if (State::Window* parent = state_->find(w->parent))
    std::erase(parent->children, window);
  else
    std::erase(state_->topLevels, window);
  std::vector<WindowHandle> gone;
  state_->collect(window, gone);
  for (WindowHandle handle : gone) {
    state_->windows.erase(handle);
    if (state_->active == handle) state_->active = 0;
    if (state_->pressed == handle) state_->pressed = 0;
  }
}

std::vector<WindowHandle> InMemoryDesktop::topLevelWindows() {
  std::lock_guard lock(state_->mutex);
  return state_->topLevels;
}

std::vector<WindowHandle> InMemoryDesktop::childWindows(WindowHandle parent) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(parent);
  return w ? w->children : std::vector<WindowHandle>{};
}

bool InMemoryDesktop::isVisible(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(window);
  if (!w) return false;
  for (; w; w = state_->find(w->parent))
    if (!w->visible) return false;
  return true;
}

Text InMemoryDesktop::text(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(window);
  return w ? w->text : Text{};
}

Text InMemoryDesktop::className(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(window);
  return w ? w->className : Text{};
}

void InMemoryDesktop::setText(WindowHandle window, const Text& text) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(window);
  if (!w) return;
  w->text = text;
  state_->messages.push_back({window, SentMessage::Kind::kSetText, text, {}});
}

void InMemoryDesktop::leftButtonDown(WindowHandle window, ClientPoint at) {
  std::lock_guard lock(state_->mutex);
  if (!state_->find(window)) return;
  state_->messages.push_back({window, SentMessage::Kind::kLeftButtonDown, {}, at});
  state_->pressed = window;
}

void InMemoryDesktop::leftButtonUp(WindowHandle window, ClientPoint at) {
  std::function<void()> reaction;
  {
    std::lock_guard lock(state_->mutex);
    auto* w = state_->find(window);
    if (!w) return;
    state_->messages.push_back({window, SentMessage::Kind::kLeftButtonUp, {}, at});
    if (state_->pressed != window) return;
    state_->pressed = 0;
    ++w->clicks;
    reaction = w->onClick;
  }
  if (reaction) reaction();
}

void InMemoryDesktop::activate(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  auto& order = state_->topLevels;
  auto it = std::find(order.begin(), order.end(), window);
  if (it == order.end()) return;
  std::rotate(order.begin(), it, it + 1);
  state_->active = window;
}

WindowHandle InMemoryDesktop::activeWindow() {
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

std::vector<SentMessage> InMemoryDesktop::sentMessages() {
  std::lock_guard lock(state_->mutex);
  return state_->messages;
}

int InMemoryDesktop::clickCount(WindowHandle window) {
  std::lock_guard lock(state_->mutex);
  auto* w = state_->find(window);
  return w ? w->clicks : 0;
}

void InMemoryDesktop::onClick(WindowHandle window, std::function<void()> reaction) {
  std::lock_guard lock(state_->mutex);
  if (auto* w = state_->find(window)) w->onClick = std::move(reaction);
}

namespace {

std::mutex desktopMutex;
std::shared_ptr<DesktopWindows> currentDesktop;

bool startsWithIgnoreCase(const Text& text, const Text& prefix) {
  // Folding can change lengths (ß), so compare the folded forms rather than cut the raw text.
  Text folded = foldCase(text);
  Text foldedPrefix = foldCase(prefix);
  return folded.size() >= foldedPrefix.size() &&
         folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

void appendDescendants(DesktopWindows& desktop, WindowHandle parent,
                       std::vector<WindowHandle>& out) {
  for (WindowHandle child : desktop.childWindows(parent)) {
    out.push_back(child);
    appendDescendants(desktop, child, out);
  }
}

}  // namespace

DesktopWindows::~DesktopWindows() = default;

std::vector<WindowHandle> descendantWindows(DesktopWindows& desktop, WindowHandle parent) {
  std::vector<WindowHandle> out;
  appendDescendants(desktop, parent, out);
  return out;
}

std::shared_ptr<InMemoryDesktop> makeInMemoryDesktop() {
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
