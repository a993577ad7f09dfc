#include "VelCore/file_operations.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "vel/platform/atomic_file.h"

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

void makeFolder(const Text& folder) {
  std::error_code ignored;
  std::filesystem::create_directory(pathFromText(folder), ignored);
}

void removeFolder(const Text& path) {
  if (::rmdir(pathFromText(path).c_str()) == 0) return;
  throw Failure(errno == ENOENT || errno == ENOTDIR ? err::kPathNotFound : err::kPathFileAccess);
}

}  // namespace vel::core
