/*
 * Wraps POSIX directory calls. listFolder reads a folder's names in a fixed order, fileAttributes
 * maps a stat mode to attribute bits, and folderIdentity gives a device and inode pair that two
 * paths to the same folder share.
 */
#include "vel/platform/file_enumeration.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

// Lets unique_ptr close the directory stream on every return path.
struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

bool isDotEntry(const Text& name) {
  return name == u"." || name == u"..";
}

}  // namespace

// A folder that cannot be opened gives an empty list. Otherwise the directory's own "." and ".."
// are dropped and put back at the front, and the rest are sorted ignoring case. Names that differ
// only in case fall back to code-unit order, so "A" always precedes "a".
std::vector<Text> listFolder(const Text& folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(pathFromText(folder).c_str()));
  if (!dir) return {};
  std::vector<Text> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    Text name = fromUtf8(entry->d_name);
    if (!isDotEntry(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) {
    int byCase = compareIgnoreCase(a, b);
    return byCase != 0 ? byCase < 0 : a < b;
  });
  names.insert(names.begin(), {Text(u"."), Text(u"..")});
  return names;
}

std::uint32_t fileAttributes(const Text& path) {
  struct stat st {};
  if (::stat(pathFromText(path).c_str(), &st) != 0) return kInvalidFileAttributes;
  std::uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kFileAttributeDirectory;
  // Read-only means that no write bit is set for user, group or others.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kFileAttributeReadOnly;
  // A plain writable file gets Normal rather than zero.
  return attributes == 0 ? kFileAttributeNormal : attributes;
}

std::optional<FolderIdentity> folderIdentity(const Text& path) {
  struct stat st {};
  if (::stat(pathFromText(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace vel
