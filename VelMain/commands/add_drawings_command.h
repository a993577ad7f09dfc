// `velora add-drawings`: the drawing list of the main window, filled from the open dialog with
// multiple selection. The dialog is shown again after every choice until the user cancels; each
// choice is added to the list without the paths it already holds (letter case ignored). When
// standard input is a pipe or a file, its lines answer the dialogs (one name field a line; an
// empty line or the end of input cancels).
#pragma once

#include <iosfwd>
#include <string>

#include "VelMain/command_registry.h"

namespace vel::app {

struct AddDrawingsJob {
  std::string folder;  // where the dialog opens; empty: the working folder
};

// Prints the list, one path a line, and returns 0; also when nothing was chosen.
int runAddDrawings(const AddDrawingsJob& job, std::ostream& out, std::ostream& err);

CommandRegistration addDrawingsCommand();

}  // namespace vel::app
