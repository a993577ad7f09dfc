// A file that replaces its target only once it is complete. It is written under a hidden
// temporary name in the target's folder (so that the final rename stays on one file system) and
// renamed over the target by commit(); until then the target is untouched, and a pending file
// that is never committed is removed.
#pragma once

#include <filesystem>
#include <optional>

#include "vel/automation.h"

namespace vel {

// The failure of writing `target` with the system's error number: 76 when its folder does not
// exist, 75 otherwise, the description naming the file and the reason. A full disk, a full quota
// and the process's file-size limit all read "磁盘已满" (with the system's own words after it).
VEL_API Failure fileWriteFailure(const std::filesystem::path& target, int error);

// The last failure fileWriteFailure gave for `target` in this process, taken once. Converters
// and mergers answer their callers only whether a file was made; a caller that finds it missing
// learns here which file could not be written and why (a full disk), to tell the user.
VEL_API std::optional<Failure> takeWriteFailure(const std::filesystem::path& target);

class VEL_API PendingFile {
 public:
  // Creates the empty temporary file with the permissions of the file it will replace, or the
  // usual ones for a new file. Failure 76 when the folder does not exist, 75 when it cannot be
  // written.
  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where the new content is written.
  const std::filesystem::path& path() const noexcept { return temp_; }
  const std::filesystem::path& target() const noexcept { return target_; }

  // Flushes the written file to disk and renames it over the target. Failure 75 when the target
  // is read-only or cannot be replaced; the target then stays as it was.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

}  // namespace vel
