// Writing a file so that a failure midway never leaves half of it: the bytes go to a temporary
// file beside the target, are flushed to disk, and the temporary file is renamed over the target.
#pragma once

#include <filesystem>
#include <string_view>

#include "vel/automation.h"

namespace vel {

// Failure 76 when the folder does not exist, 75 when the file cannot be written or replaced
// (read-only file or folder, full disk); the old file is then untouched.
VEL_API void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The whole file. Failure 53 when it does not exist, 75 when unreadable or not a regular file (a
// folder, a FIFO, a device): those are refused without waiting on them.
VEL_API std::string readWholeFile(const std::filesystem::path& path);

// A path from a Unicode text (the platform's file names are UTF-8).
VEL_API std::filesystem::path pathFromText(const Text& text);

}  // namespace vel
