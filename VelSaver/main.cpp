// VelSaver: answers the PDF printer's save dialogs. With an argument it runs the hidden front
// (the engine's start: one frame's output path, or a folder to number files into); without one
// it opens the window front. Here the program picks its backends: real desktop windows (X11),
// and FLTK for its own window and message boxes.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelSaver/Form1.h"
#include "VelSaver/Form2.h"
#include "VelSaver/GetCmbText.h"
#include "vel/platform/fltk/fltk_form.h"
#include "vel/platform/fltk/fltk_form_binder.h"
#include "vel/platform/fltk/fltk_message_box.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/platform/x11/x11_desktop.h"

namespace {

using namespace vel;
using namespace vel::saver;

constexpr char16_t kFontFamily[] = u"宋体";

bool displayNamed() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

int runHiddenFront(const Text& commandLine) {
  std::optional<SaveTarget> target = targetFromCommandLine(commandLine);
  if (!target) {
    if (displayNamed()) {
      setMessageBoxBackend(std::make_shared<FltkMessageBox>());
      useFontFamilyEverywhere(kFontFamily);
    }
    messageBox(kArgumentErrorText, mb::kCritical, kErrorTitle);
    return 2;
  }
  std::shared_ptr<DesktopWindows> desktop = displayNamed() ? openX11Desktop() : nullptr;
  if (!desktop) {
    // Without a display no save dialog can ever appear; waiting would only hold a process.
    std::cerr << "VelSaver: no display to watch for save dialogs (DISPLAY is unset or cannot be "
                 "opened)\n";
    return 1;
  }
  DialogWatcher watcher(*desktop, *target);
  SteadyPacer pacer;
  std::chrono::milliseconds timeout = exactTargetTimeout();
  switch (runWatcher(watcher, pacer, timeout, [] { return true; })) {
    case HiddenEnd::kAnswered:
    case HiddenEnd::kStoppedOutside:
      return 0;
    case HiddenEnd::kTimedOut:
      std::cerr << "VelSaver: no save dialog came for " << toUtf8(target->path) << " within "
                << timeout.count() << " ms\n";
      return 1;
  }
  return 1;
}

class WindowPort final : public Form2Port {
 public:
  explicit WindowPort(FltkForm& window) : window_(window) {}
  void bind(Form2& form) { form_ = &form; }

  Text browseFolder(const Text& prompt) override { return browseFolderFltk(prompt); }
  void setTimerInterval(std::chrono::milliseconds interval) override {
    window_.setTimer(interval, [this] { form_->timerTick(); });
  }
  void moveToTopRight() override { window_.moveTo(window_.screenWidth() - window_.width(), 0); }

 private:
  FltkForm& window_;
  Form2* form_ = nullptr;
};

int runWindowFront() {
  std::shared_ptr<DesktopWindows> desktop = displayNamed() ? openX11Desktop() : nullptr;
  if (!desktop) {
    std::cerr << "VelSaver: the window needs a display (DISPLAY is unset or cannot be opened); "
                 "start it with an output folder to run without a window\n";
    return 1;
  }
  setMessageBoxBackend(std::make_shared<FltkMessageBox>());
  useFontFamilyEverywhere(kFontFamily);

  FormLayout layout = form2WindowLayout();
  FltkForm window(layout.width, layout.height, layout.controls, kFontFamily);
  WindowPort port(window);
  Form2 form(port, *desktop);
  port.bind(form);
  FltkFormBinder binder(window, form);
  window.show();
  window.keepOnTop();
  window.runUntil([&] { return form.ended(); });
  window.hide();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) return runHiddenFront(commandLineText(argc, argv));
  return runWindowFront();
}
