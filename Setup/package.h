// The package appended to the installer's program file, read from the end: the header's length,
// the header, the licence, and the files' data in header order in front of them. Reading checks
// everything before a byte is copied: every length lies inside the file, every number is a
// number, no entry's path leaves the product folder, and every file's data has the SHA-256 its
// entry carries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Setup/cipher.h"

namespace vel::setup {

// Field separator of the header (a semicolon and a full-width one) and part separator of a file
// entry (a full-width comma). An entry is path，size，sha256: the checksum is a third part, which
// readers of the bare format skip, so packages stay readable both ways.
inline constexpr std::u16string_view kFieldSeparator = u";\uFF1B";
inline constexpr std::u16string_view kPartSeparator = u"\uFF0C";

// Random access to the package's bytes.
class PackageSource {
 public:
  virtual ~PackageSource() = default;
  virtual std::int64_t size() const = 0;
  // Exactly `length` bytes from `offset`, or a PackageError.
  virtual std::string read(std::int64_t offset, std::int64_t length) const = 0;
};

class BytesSource final : public PackageSource {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::string read(std::int64_t offset, std::int64_t length) const override;

 private:
  std::string bytes_;
};

// A file on disk, kept open.
std::unique_ptr<PackageSource> openFileSource(const std::filesystem::path& path);

struct FileEntry {
  Text relativePath;  // as the header spells it, "\" between folders
  std::int64_t size = 0;
  std::int64_t offset = 0;  // where its data begins in the package
  std::string sha256;       // 64 lowercase hex digits; empty in packages made before checksums
};

struct PackageInfo {
  std::vector<Text> fields;  // the header fields
  Text shortName;
  Text version;
  Text title;
  Text systems;
  Text licence;
  std::vector<FileEntry> entries;  // header order (field 5 first)
  std::int64_t licenceOffset = 0;  // the read position after the header and licence are read

  // short name-title Vversion
  Text displayName() const;
  std::int64_t neededBytes() const;
};

// Reads and checks the whole package description; PackageError on any fault.
PackageInfo readPackage(const PackageSource& source);

// Needed space in whole megabytes: bytes / 1024 / 1024 rounded to two decimals, then to a whole
// number, ties to the even neighbour both times.
long neededMegabytes(std::int64_t bytes);

// A decimal number as the header holds it: digits, blanks around them allowed. Empty otherwise.
bool parseCount(std::u16string_view text, std::int64_t& value);

// The entry's path below the product folder, or a PackageError when it is empty, absolute, or
// has an empty, "." or ".." component (it would write beside or outside the product folder).
std::filesystem::path safeRelativePath(std::u16string_view headerPath);

// The file name of an entry: the part after its last "\".
Text entryFileName(std::u16string_view headerPath);

}  // namespace vel::setup
