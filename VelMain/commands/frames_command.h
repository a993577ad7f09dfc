// `velora frames`: the frames of each drawing in plotting order, with the scheme and scale each
// would be plotted with.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/command_registry.h"
#include "VelMain/session.h"

namespace vel::app {

// Paths and texts as given on the command line: in the terminal's code page, which is the ANSI one.
struct FramesJob {
  std::string schemeFile;         // empty: the default scheme file
  std::string arrange = "0;0;3";  // X;Y;MODE
  bool json = false;
  std::vector<std::string> drawings;  // files, folders or wildcard patterns
  bool recursive = false;             // folders and patterns reach the tree below them
};

// Returns 0 when every drawing opened and the scheme file held schemes, 1 otherwise.
int runFrames(Session& session, const FramesJob& job, std::ostream& out, std::ostream& err);

CommandRegistration framesCommand();

}  // namespace vel::app
