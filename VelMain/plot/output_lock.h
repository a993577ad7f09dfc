// One run at a time into an output folder. Runs that share a folder would otherwise rotate each
// other's ".bak" copies away and merge each other's frames into one PDF; with the lock they take
// turns. The lock is the system's lock on a hidden file in the folder, which the system lets go
// when the holder ends in whatever way, so a killed run never leaves the folder locked (only the
// empty file, which the next run takes over); the file holds the holder's process id, to tell
// whoever waits, and a run that ends removes it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

namespace vel::app {

class OutputFolderLock {
 public:
  // Takes the lock on `folder` (which exists). When another run holds it: with `wait`, says so
  // on `err` once and waits for it; without, returns nothing, having said why on `err`. A folder
  // where the lock file cannot be made for want of permission is not locked (nothing can be
  // written there anyway); another failure to make it gives nothing, said on `err`.
  static std::optional<OutputFolderLock> take(const std::filesystem::path& folder, bool wait,
                                              std::ostream& err);

  OutputFolderLock(OutputFolderLock&& other) noexcept;
  OutputFolderLock& operator=(OutputFolderLock&&) = delete;
  ~OutputFolderLock();

  static constexpr const char* kFileName = ".velora-lock";

 private:
  OutputFolderLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace vel::app
