// Building a package: the installer's program image, then the product files' bytes in header
// order, the enciphered licence, the enciphered header and the header's length.
#pragma once

#include <filesystem>
#include <ostream>
#include <vector>

#include "Setup/cipher.h"

namespace vel::setup {

struct PackageFile {
  Text relativePath;  // "\" between folders, as the header spells it
  std::filesystem::path source;
};

struct PackageDescription {
  Text shortName;
  Text version;
  Text title;
  Text systems;
  Text licence;
  std::vector<PackageFile> files;
};

// The header text for files of the given sizes (in the order of description.files).
Text headerText(const PackageDescription& description, const std::vector<std::int64_t>& sizes);

// Writes image + package to `out`. Throws PackageError for a file that cannot be read or a path
// the installer would refuse.
void writePackage(std::ostream& out, const std::filesystem::path& installerImage,
                  const PackageDescription& description);

// Every regular file below `folder`, sorted by path, with "\" between folders.
std::vector<PackageFile> filesBelow(const std::filesystem::path& folder);

}  // namespace vel::setup
