// The installer's package reader on arbitrary bytes: it must refuse with a PackageError or give a
// description whose every entry lies inside the file and inside the product folder, never crash
// or read outside the input.
#include <cstdint>
#include <string>

#include "Setup/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vel::setup;
  try {
    BytesSource source(std::string(reinterpret_cast<const char*>(data), size));
    PackageInfo info = readPackage(source);
    for (const FileEntry& entry : info.entries) {
      if (entry.offset < 0 || entry.offset + entry.size > info.licenceOffset) __builtin_trap();
      if (safeRelativePath(entry.relativePath).is_absolute()) __builtin_trap();
      source.read(entry.offset, entry.size);
    }
  } catch (const PackageError&) {
  }
  return 0;
}
