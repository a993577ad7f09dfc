// A test's own folder under the system's temporary folder. mkdtemp makes every name unique, so
// tests that run side by side (ctest -j, two checkouts, the sanitizer build) never share one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vel::testing {

// Creates the folder; the caller removes it.
inline std::filesystem::path makeScratchFolder(std::string_view prefix) {
  std::string name = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
  if (!::mkdtemp(name.data()))
    throw std::system_error(errno, std::generic_category(), "cannot create " + name);
  return name;
}

// Removes its folder, and everything in it, when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix) : path_(makeScratchFolder(prefix)) {}
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vel::testing
