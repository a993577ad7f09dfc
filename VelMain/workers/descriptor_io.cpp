/*
 * Loops over ::write and ::read, retrying each call a signal cuts short (EINTR). writeAll returns
 * false on a zero-byte write or any other error, and readAll returns what it gathered at the end
 * of input or at the first error.
 */
#include "VelMain/workers/descriptor_io.h"

#include <unistd.h>

#include <cerrno>

namespace vel::app {

bool writeAll(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace vel::app
