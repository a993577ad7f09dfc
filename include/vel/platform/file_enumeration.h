// Listing a folder and reading file attributes, with the contract of the system's find-file and
// attribute calls: a listing holds "." and ".." and every entry, ordered as the system's file
// system orders them, which on this platform is by name without regard to letter case (names that
// differ only in case follow in code order). An unreadable or missing folder lists nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel {

// The attribute bits callers test, and the all-bits value the attribute query answers on failure.
inline constexpr std::uint32_t kFileAttributeReadOnly = 1;
inline constexpr std::uint32_t kFileAttributeDirectory = 16;
inline constexpr std::uint32_t kFileAttributeNormal = 128;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

// The names in a folder (paths are UTF-8 on this platform), "." and ".." first.
VEL_API std::vector<Text> listFolder(const Text& folder);

// The attributes of a path, following symbolic links as the system follows junctions; a missing
// path or a link that leads nowhere gives kInvalidFileAttributes.
VEL_API std::uint32_t fileAttributes(const Text& path);

// What makes two paths the same folder, however they are reached (links, "..", bind mounts).
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};
VEL_API std::optional<FolderIdentity> folderIdentity(const Text& path);

}  // namespace vel
