// Where the running code lives: the folder of the shared library (or program) holding an address,
// and the folder of the running program. Libraries keep their data beside themselves (devices,
// plot styles) and find their companions there, in the build tree and installed alike.
#pragma once

#include <filesystem>

#include "vel/automation.h"

namespace vel {

// The folder of the library or program whose code or data holds `address` (pass the address of
// one of the caller's own functions); the current folder when no loaded file holds it.
VEL_API std::filesystem::path folderOfLibraryContaining(const void* address);

// The folder of the running program; the current folder when it cannot be read.
VEL_API std::filesystem::path folderOfProgram();

}  // namespace vel
