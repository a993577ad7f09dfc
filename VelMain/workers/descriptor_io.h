// Whole writes and reads on a file descriptor, retried across signals: the pipe between the
// plotting parent and its worker processes carries records that must arrive entire.
#pragma once

#include <string>

namespace vel::app {

// False when the descriptor stops taking bytes before all are written.
bool writeAll(int fd, const std::string& bytes);
// Everything up to the end of the input (or the first error).
std::string readAll(int fd);

}  // namespace vel::app
