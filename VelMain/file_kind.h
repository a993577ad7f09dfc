// What stands at a path when it is not a regular file. Configuration and drawings are read from
// regular files only: a FIFO would keep velora waiting for a writer, a device would feed it
// without end, a folder reads as nothing.
#pragma once

#include <string>

namespace vel::app {

// Empty when nothing is there or a regular file (links followed) is; else what is there, as
// "a FIFO, not a regular file". `path` is in the terminal's (the ANSI) code page.
std::string notARegularFile(const std::string& path);

}  // namespace vel::app
