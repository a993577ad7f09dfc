// One run at a time into an output folder. Runs that share a folder would otherwise rotate each
// other's ".bak" copies away and merge each other's frames into one PDF; with the lock they take
// turns. The lock is the system's lock on a hidden file in the folder, which the system lets go
// when the holder ends in whatever way, so a killed run never leaves the folder locked (only the
// empty file, which the next run takes over); the file holds the holder's process id, to tell
// whoever waits, and a run that ends removes it.
//
// The shards of one run write into one folder at once by design (their drawings, and so their
// outputs, are apart), so they share the lock among themselves and keep out only other runs.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel::app {

enum class LockSharing {
  kAlone,       // a whole run: no other run writes into the folder meanwhile
  kWithShards,  // one shard of a run: other shards may hold the lock too, whole runs may not
};

class OutputFolderLock {
 public:
  // Takes the lock on `folder` (which exists). When another run holds it: with `wait`, says so
  // on `err` once and waits for it; without, returns nothing, having said why on `err`. A folder
  // where the lock file cannot be made for want of permission is not locked (nothing can be
  // written there anyway); another failure to make it gives nothing, said on `err`.
  static std::optional<OutputFolderLock> take(const std::filesystem::path& folder, bool wait,
                                              std::ostream& err,
                                              LockSharing sharing = LockSharing::kAlone);

  OutputFolderLock(OutputFolderLock&& other) noexcept;
  OutputFolderLock& operator=(OutputFolderLock&&) = delete;
  ~OutputFolderLock();

  static constexpr const char* kFileName = ".velora-lock";

 private:
  OutputFolderLock(int fd, std::filesystem::path file, LockSharing sharing)
      : fd_(fd), file_(std::move(file)), sharing_(sharing) {}
  int fd_ = -1;
  std::filesystem::path file_;
  LockSharing sharing_ = LockSharing::kAlone;
};

// The locks of several folders (each drawing's own folder, when the outputs go there), taken one
// by one in the order of their paths, so that two runs over overlapping folders never each hold
// one the other waits for. Nothing when one of them cannot be had (said on `err`).
std::optional<std::vector<OutputFolderLock>> lockFolders(std::vector<std::filesystem::path> folders,
                                                         bool wait, std::ostream& err,
                                                         LockSharing sharing);

}  // namespace vel::app
