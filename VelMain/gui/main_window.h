// The main window: the drawing list, the plot schemes, the plot options and the batch plot with
// its progress, over the models of this folder. Runs until the user closes it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/session.h"

namespace vel::app::gui {

struct WindowStart {
  std::vector<std::string> drawings;  // replace the last session's list when given
  std::string schemeFile;             // empty: the default scheme file
  std::string outputFolder;           // empty: the one the user chose last
  std::string version;
};

// 0 when the window was closed; 1 when it could not be shown.
int runMainWindow(Session& session, const WindowStart& start, std::ostream& err);

}  // namespace vel::app::gui
