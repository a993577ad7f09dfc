// The runtime's file statements as the kernel's modules use them, with the runtime's failure
// numbers: Kill, Name ... As, MkDir, RmDir and the existence test by opening.
#pragma once

#include "vel/automation.h"

namespace vel::core {

// A file exists when it can be opened for reading; any failure to open counts as absence.
bool fileExists(const Text& path);

// Deletes a file, never a folder: 53 when it is not there, 75 when it cannot go.
void deleteFile(const Text& path);

// Renames a file: 75 when it cannot be renamed.
void renameFile(const Text& from, const Text& to);

// Copies a file over whatever has its new name: 75 when it cannot be copied.
void copyFile(const Text& from, const Text& to);

// Creates a folder; one that exists, or cannot be made, is passed over, as the batch plot's
// callers ignore that failure.
void makeFolder(const Text& folder);

// Removes an empty folder: 76 when it is not there, 75 when it cannot go (not empty).
void removeFolder(const Text& path);

// Creates a folder of a name no other has, from a pattern ending in "XXXXXX" (mkdtemp), readable
// by its owner only; returns its name, ending in "/". 75 when it cannot be made.
Text makeUniqueFolder(const Text& pattern);

// Removes a folder with everything in it; whatever cannot go is passed over.
void removeFolderTree(const Text& path) noexcept;

}  // namespace vel::core
