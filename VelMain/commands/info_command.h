// `velora info DRAWING...`: opens each drawing with the host and reports what it holds.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/command_registry.h"
#include "VelMain/session.h"

namespace vel::app {

struct InfoJob {
  std::vector<std::string> drawings;  // paths as given, in the terminal's encoding
};

// Prints a report per drawing to `out` and a line per drawing that could not be opened to `err`.
// Returns the exit status: 0 when every drawing opened, 1 otherwise.
int runInfo(Session& session, const InfoJob& job, std::ostream& out, std::ostream& err);

CommandRegistration infoCommand();

}  // namespace vel::app
