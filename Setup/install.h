// Copying the packaged files into the product folder, one every pace interval, with the progress
// and the cancel between files, and the roll-back that puts the folder back as it was. The file
// system, the window and the clock are ports, so tests drive the loop without disk, display or
// waiting.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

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

// The product folder as one transaction. Paths are relative to the product folder. Until
// commit(), everything written can be taken back and everything replaced can be put back.
class InstallTarget {
 public:
  virtual ~InstallTarget() = default;
  // Places exactly `bytes` at `file`, creating missing folders; whatever stood there is kept
  // aside. All or nothing: after an InstallError the folder is as it was before the call.
  virtual void writeFile(const std::filesystem::path& file, std::string_view bytes) = 0;
  // Whether something other than a regular file holding exactly `bytes` stands at `file`
  // (false when nothing does). Creates nothing.
  virtual bool holdsOtherThan(const std::filesystem::path& file, std::string_view bytes) = 0;
  // Removes what writeFile put at `file` and puts back what it replaced. Failures are ignored:
  // the roll-back goes on.
  virtual void undoFile(const std::filesystem::path& file) = 0;
  // After the last undoFile: removes the folders this install created, where they are empty.
  virtual void undoFolders() = 0;
  // The copy is complete: the data is made durable, then the replaced files are dropped.
  // InstallError when the data cannot be made durable; the files can still be undone then.
  virtual void commit() = 0;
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
  // Files the user had changed, kept as they were; the package's copy went beside each as
  // NAME.new. Relative to the product folder.
  std::vector<std::filesystem::path> keptUserFiles;
};

// Files that users edit after installing (the plot schemes). A reinstall keeps such a file when
// it no longer holds the package's bytes, and installs the package's copy beside it as NAME.new,
// as packagers treat configuration files.
bool isUserEditedFile(std::u16string_view headerPath);
inline constexpr std::string_view kNewCopySuffix = ".new";

// Copies the entries from the last to the first (the order their data lie from the package's
// end), checking each file's data against its checksum again as it is read, then commits. A
// cancel seen after a file, or any failure, rolls back: the files written are removed and those
// they replaced put back, in copy order, then the folders created are removed.
InstallResult copyPackage(const PackageInfo& info, const PackageSource& source,
                          InstallTarget& target, InstallView& view, std::chrono::milliseconds pace);

// The real file system, below a product folder that is resolved once: the installation folder's
// own path may pass through symbolic links (the user chose it), but nothing inside the product
// folder is followed. A link where a folder must be refuses the install; a link or file where a
// file must go is moved aside (never written through) and put back on roll-back. Files are
// created exclusively, and only files and folders this install created are ever removed.
// Programs and scripts get the executable bit, since the package keeps no file modes: files that
// begin as an ELF image or with "#!".
class DiskTarget final : public InstallTarget {
 public:
  explicit DiskTarget(std::filesystem::path productFolder);
  ~DiskTarget() override;
  DiskTarget(const DiskTarget&) = delete;
  DiskTarget& operator=(const DiskTarget&) = delete;

  void writeFile(const std::filesystem::path& file, std::string_view bytes) override;
  bool holdsOtherThan(const std::filesystem::path& file, std::string_view bytes) override;
  void undoFile(const std::filesystem::path& file) override;
  void undoFolders() override;
  void commit() override;

 private:
  struct Placed {
    int folder;        // descriptor of the file's folder
    std::string name;  // its name there
    std::string kept;  // the name the replaced entry was moved to; empty when none
  };
  // The folder's descriptor, `relative` to the product folder, opening each level without
  // following links; creates missing levels when `create`, else gives -1 for a missing one.
  int folder(const std::filesystem::path& relative, bool create);
  int openLevel(int parent, const std::string& name, const std::filesystem::path& shown,
                bool create);
  std::string keepAside(int folder, const std::string& name, const std::filesystem::path& shown);
  InstallError failure(const std::filesystem::path& shown, int error) const;

  std::filesystem::path productFolder_;
  std::filesystem::path installFolder_;           // resolved at the first look-up
  std::map<std::filesystem::path, int> folders_;  // opened folders, by path below the root "/"
  std::vector<std::pair<int, std::string>> createdFolders_;  // parent descriptor, name
  std::map<std::filesystem::path, Placed> placed_;
};

// Describes a failed write of `file` for users; a full disk reads "磁盘已满".
Text writeFailure(const std::filesystem::path& file, int error);

}  // namespace vel::setup
