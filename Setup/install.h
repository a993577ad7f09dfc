// Copying the packaged files into the product folder, one every pace interval, with the progress
// and the cancel between files, and the roll-back that removes what was copied. The file system,
// the window and the clock are ports, so tests drive the loop without disk, display or waiting.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "Setup/package.h"

namespace vel::setup {

// A copy step that failed; the message is the failure's description as users read it.
class InstallError : public std::runtime_error {
 public:
  explicit InstallError(const Text& description);
  const Text& description() const { return description_; }

 private:
  Text description_;
};

class InstallTarget {
 public:
  virtual ~InstallTarget() = default;
  // Creates the folder and any missing folder above it; a failure shows in the write after it.
  virtual void createFolders(const std::filesystem::path& folder) = 0;
  // The file holds exactly `bytes` afterwards; InstallError when it cannot be written.
  virtual void writeFile(const std::filesystem::path& file, std::string_view bytes) = 0;
  // Failures of these two are ignored: the roll-back goes on.
  virtual void removeFile(const std::filesystem::path& file) = 0;
  virtual void removeFolderIfEmpty(const std::filesystem::path& folder) = 0;
};

// What the window shows while copying, and the user's answer.
class InstallView {
 public:
  virtual ~InstallView() = default;
  virtual void showCurrentFile(const Text& line) = 0;  // 正在复制：name / 正在移除：name
  virtual void drawProgress(double fraction) = 0;
  virtual void pumpEvents() = 0;
  virtual bool cancelRequested() = 0;
  virtual void wait(std::chrono::milliseconds pace) = 0;
};

enum class InstallOutcome { kComplete, kCancelled, kFailed };

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::kComplete;
  Text failure;  // the description, for kFailed
};

// The product folder's target of an entry.
std::filesystem::path entryTarget(const std::filesystem::path& productFolder,
                                  const FileEntry& entry);

// Copies the entries from the last to the first (the order their data lie from the package's
// end). A cancel seen after a file rolls back what was copied; so does a failure, since a partly
// copied product would not run and nothing would tell the user which files are left.
InstallResult copyPackage(const PackageInfo& info, const PackageSource& source,
                          const std::filesystem::path& productFolder, InstallTarget& target,
                          InstallView& view, std::chrono::milliseconds pace);

// Removes the first `copied` files of the copy order, in that order, the bar shrinking from
// (copied - 1) / m to 0, then the product folder when it is empty.
void rollBack(const PackageInfo& info, std::size_t copied,
              const std::filesystem::path& productFolder, InstallTarget& target, InstallView& view,
              std::chrono::milliseconds pace);

// The real file system. Programs and scripts get the executable bit, since the package keeps no
// file modes: files that begin as an ELF image or with "#!".
class DiskTarget final : public InstallTarget {
 public:
  void createFolders(const std::filesystem::path& folder) override;
  void writeFile(const std::filesystem::path& file, std::string_view bytes) override;
  void removeFile(const std::filesystem::path& file) override;
  void removeFolderIfEmpty(const std::filesystem::path& folder) override;
};

}  // namespace vel::setup
