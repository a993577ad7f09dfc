// The desktop's windows as other programs see them: top-level windows and the child windows inside
// them, visible or not, their texts and class names, and the few messages one program sends to
// another's windows (set the text, press and release the left button). This is what a helper needs
// to find another program's "Save As" dialog, type a file name into its edit box and press its
// Save button. Two backends: the in-memory desktop here (programs without a display, unit tests)
// and real X windows of any process (platform/x11).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vel/automation.h"

namespace vel {

using WindowHandle = std::uint64_t;  // 0 is no window

// A point in a window's client area, in pixels from its top left corner, as a button message
// carries it.
struct ClientPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ClientPoint&, const ClientPoint&) = default;
};

// Calls on a handle that is not (or no longer) a window do nothing and read as empty, false or 0,
// as the system's window calls fail quietly: the windows of another program come and go at any
// moment, and a caller can only notice afterwards.
class VEL_API DesktopWindows {
 public:
  virtual ~DesktopWindows();

  // Windows of one's own. A new window is shown; a top-level one opens on top without taking the
  // focus from the active window, a child one comes last in its parent's order. Destroying a
  // window destroys its children with it.
  virtual WindowHandle createTopLevel(const Text& title, const Text& className) = 0;
  virtual WindowHandle createChild(WindowHandle parent, const Text& text,
                                   const Text& className) = 0;
  virtual void setVisible(WindowHandle window, bool visible) = 0;
  virtual void destroy(WindowHandle window) = 0;

  // Every top-level window, shown or hidden, topmost first.
  virtual std::vector<WindowHandle> topLevelWindows() = 0;
  // The windows directly inside `parent`, in their order (the order they were made in, unless
  // restacked); see descendantWindows for the whole tree.
  virtual std::vector<WindowHandle> childWindows(WindowHandle parent) = 0;
  // Shown, and inside shown windows all the way up.
  virtual bool isVisible(WindowHandle window) = 0;
  virtual Text text(WindowHandle window) = 0;
  // In UTF-16 code units, as the system counts a window text's length.
  Long textLength(WindowHandle window) { return static_cast<Long>(text(window).size()); }
  virtual Text className(WindowHandle window) = 0;

  // Messages sent to a window, as another program sends them.
  virtual void setText(WindowHandle window, const Text& text) = 0;
  virtual void leftButtonDown(WindowHandle window, ClientPoint at) = 0;
  virtual void leftButtonUp(WindowHandle window, ClientPoint at) = 0;

  // Brings a top-level window to the top and gives it the focus.
  virtual void activate(WindowHandle window) = 0;
  virtual WindowHandle activeWindow() = 0;
};

// Every window inside `parent` at any depth, each before its own children, children in order: the
// order in which the system enumerates a window's children.
VEL_API std::vector<WindowHandle> descendantWindows(DesktopWindows& desktop, WindowHandle parent);

// A message the in-memory desktop delivered to one of its windows.
struct SentMessage {
  enum class Kind { kSetText, kLeftButtonDown, kLeftButtonUp };
  WindowHandle window = 0;
  Kind kind = Kind::kSetText;
  Text text;       // kSetText
  ClientPoint at;  // the button messages
  friend bool operator==(const SentMessage&, const SentMessage&) = default;
};

// Windows in memory, in z-order. A test builds another program's dialog with it and sees what
// was done to it: every message delivered, and the clicks each window took (a left button down
// and then up on the same window, as a button counts a click). Messages to a gone window are not
// delivered and not kept.
class VEL_API InMemoryDesktop final : public DesktopWindows {
 public:
  InMemoryDesktop();
  ~InMemoryDesktop() override;

  WindowHandle createTopLevel(const Text& title, const Text& className) override;
  WindowHandle createChild(WindowHandle parent, const Text& text, const Text& className) override;
  void setVisible(WindowHandle window, bool visible) override;
  void destroy(WindowHandle window) override;
  std::vector<WindowHandle> topLevelWindows() override;
  std::vector<WindowHandle> childWindows(WindowHandle parent) override;
  bool isVisible(WindowHandle window) override;
  Text text(WindowHandle window) override;
  Text className(WindowHandle window) override;
  void setText(WindowHandle window, const Text& text) override;
  void leftButtonDown(WindowHandle window, ClientPoint at) override;
  void leftButtonUp(WindowHandle window, ClientPoint at) override;
  void activate(WindowHandle window) override;
  WindowHandle activeWindow() override;

  std::vector<SentMessage> sentMessages();
  int clickCount(WindowHandle window);
  // Runs after each click on the window, outside the desktop's lock, so that it may act on the
  // desktop as the clicked program would (a Save button closing its dialog).
  void onClick(WindowHandle window, std::function<void()> reaction);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

VEL_API std::shared_ptr<InMemoryDesktop> makeInMemoryDesktop();
VEL_API void setDesktopWindows(std::shared_ptr<DesktopWindows> desktop);
VEL_API std::shared_ptr<DesktopWindows> desktopWindows();  // in-memory until set

// AppActivate by title: the first top-level window whose text equals the title (case-
// insensitively), else one whose text begins with it; runtime error 5 when there is none.
VEL_API void activateWindowByTitle(const Text& title);

}  // namespace vel
