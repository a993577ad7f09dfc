// Building a package: the installer's program image, then the product files' bytes in header
// order, the enciphered licence, the enciphered header and the header's length. The header's
// sizes and checksums are taken from the bytes as they are copied, so a file that changes while
// the package is built cannot disagree with its entry.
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

struct PackedData {
  std::int64_t size = 0;
  std::string sha256;
};

// The header text for files packed as `data` (in the order of description.files).
Text headerText(const PackageDescription& description, const std::vector<PackedData>& data);

// Writes image + package to `out`. Throws PackageError for a file that cannot be read, one that
// is not a regular file (a symbolic link, a folder: the package holds regular files only), or a
// path the installer would refuse.
void writePackage(std::ostream& out, const std::filesystem::path& installerImage,
                  const PackageDescription& description);

// Every file below `folder`, sorted by path, with "\" between folders. A symbolic link or any
// other entry that is neither a folder nor a regular file is refused with a PackageError naming it.
std::vector<PackageFile> filesBelow(const std::filesystem::path& folder);

}  // namespace vel::setup
