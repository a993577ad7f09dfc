/*
 * Uses stat, which follows links, to tell which non-regular kind stands at a path, wording it for
 * messages.
 */
#include "VelMain/file_kind.h"

#include <sys/stat.h>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::app {

std::string notARegularFile(const std::string& path) {
  struct stat status {};
  // A failed stat, as when nothing is there, gives empty just like a regular file.
  if (::stat(pathFromText(fromAnsi(path)).c_str(), &status) != 0 || S_ISREG(status.st_mode))
    return {};
  if (S_ISDIR(status.st_mode)) return "a folder, not a file";
  if (S_ISFIFO(status.st_mode)) return "a FIFO, not a regular file";
  if (S_ISSOCK(status.st_mode)) return "a socket, not a regular file";
  // Every kind not tested above falls here.
  return "a device, not a regular file";
}

}  // namespace vel::app
