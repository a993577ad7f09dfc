#include "VelMain/gui/gui_command.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <memory>
#include <ostream>

#include "VelMain/exit_status.h"
#include "VelMain/shared_options.h"
#include "vel/platform/fltk/fltk_fonts.h"
#include "vel/platform/fltk/fltk_message_box.h"
#include "vel/platform/message_box.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace vel::app::gui {

namespace {
const Text kFontFamily = u"宋体";
}  // namespace

bool displayReachable() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

int startMainWindow(const WindowStart& start, std::ostream& err) {
  if (!displayReachable()) {
    err << "velora: the main window needs a display ($DISPLAY); see velora --help for the "
           "commands\n";
    return kExitFailed;
  }
  useFontFamilyEverywhere(kFontFamily);
  Session session;
  // The host's and the kernel's messages are the window's boxes from the first one on.
  bool attached = openSession(session);
  setMessageBoxBackend(std::make_shared<FltkMessageBox>());
  if (!attached) {
    messageBox(u"无法启动出图主机，Velora 不能出图。", mb::kCritical, u"Velora");
    return kExitFailed;
  }
  return runMainWindow(session, start, err);
}

CommandRegistration guiCommand(const std::string& version) {
  return {
      .name = "gui",
      .help =
          "Open the main window (what velora does by itself on a display), with the drawings "
          "given in its list instead of the last session's",
      .define = [version](CLI::App& command) -> CommandRun {
        auto start = std::make_shared<WindowStart>();
        start->version = version;
        addSchemesOption(command, start->schemeFile);
        command.add_option("--out", start->outputFolder,
                           "Output folder; default: the one chosen last in the window");
        command.add_option("drawings", start->drawings, "Drawings or folders of drawings to list");
        return [start](Session&, std::ostream&, std::ostream& err) {
          return startMainWindow(*start, err);
        };
      },
      // The window attaches to the host itself, after its message boxes are the window's.
      .needsHost = false,
  };
}

}  // namespace vel::app::gui
