#include "VelCore/file_operations.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::core {

bool fileExists(const Text& path) {
  std::ifstream in(pathFromText(path), std::ios::binary);
  return static_cast<bool>(in);
}

void deleteFile(const Text& path) {
  if (::unlink(pathFromText(path).c_str()) == 0) return;
  throw Failure(errno == ENOENT || errno == ENOTDIR ? err::kFileNotFound : err::kPathFileAccess);
}

void renameFile(const Text& from, const Text& to) {
  std::error_code ec;
  std::filesystem::rename(pathFromText(from), pathFromText(to), ec);
  if (ec) throw Failure(err::kPathFileAccess);
}

void copyFile(const Text& from, const Text& to) {
  std::error_code ec;
  std::filesystem::copy_file(pathFromText(from), pathFromText(to),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) throw Failure(err::kPathFileAccess);
}

void makeFolder(const Text& folder) {
  std::error_code ignored;
  std::filesystem::create_directory(pathFromText(folder), ignored);
}

void removeFolder(const Text& path) {
  if (::rmdir(pathFromText(path).c_str()) == 0) return;
  throw Failure(errno == ENOENT || errno == ENOTDIR ? err::kPathNotFound : err::kPathFileAccess);
}

Text makeUniqueFolder(const Text& pattern) {
  std::string name = pathFromText(pattern).string();
  if (!::mkdtemp(name.data())) throw Failure(err::kPathFileAccess);
  return pattern.substr(0, pattern.size() - 6) + fromUtf8(name.substr(name.size() - 6)) + u"/";
}

void removeFolderTree(const Text& path) noexcept {
  std::error_code ignored;
  std::filesystem::remove_all(pathFromText(path), ignored);
}

}  // namespace vel::core
