// `velora gui [DRAWING...] [--schemes FILE] [--out DIR]`, and the window `velora` opens by itself
// when it starts on a display with no command.
#pragma once

#include <iosfwd>
#include <string>

#include "VelMain/command_registry.h"
#include "VelMain/gui/main_window.h"

namespace vel::app::gui {

// True when $DISPLAY names a display that answers.
bool displayReachable();

// Attaches to the host, then runs the main window until it is closed. 1, with the reason on
// `err` or in a message box, when there is no display or no host.
int startMainWindow(const WindowStart& start, std::ostream& err);

CommandRegistration guiCommand(const std::string& version);

}  // namespace vel::app::gui
