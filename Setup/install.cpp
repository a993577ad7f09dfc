/*
 * Copies a package's entries into the product folder as one transaction. copyPackage reads and
 * checks each entry from the PackageSource, writes it through an InstallTarget and reports each
 * step to an InstallView; a failure or a cancel takes back the written files and the folders made,
 * and commit runs only after the last entry. DiskTarget is that target on POSIX: it opens every
 * folder level by descriptor relative to its parent without following links, sets aside any file
 * it replaces under a hidden name, and records both so undoFile and undoFolders can restore what
 * was there. commit syncs each file system first and only then deletes the set-aside files.
 */
#include "Setup/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "Setup/messages.h"
#include "Setup/sha256.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace fs = std::filesystem;

InstallError::InstallError(const Text& description)
    : std::runtime_error(toUtf8(description)), description_(description) {}

// Case-folded comparison, so "date\plotset.xml" also matches.
bool isUserEditedFile(std::u16string_view headerPath) {
  return foldCase(headerPath) == foldCase(u"Date\\PlotSet.xml");
}

namespace {

struct Copied {
  fs::path file;  // where it went, relative to the product folder
  Text name;      // as the window names it
};

// Takes back the files in the order they were copied, the bar shrinking from (c - 1) / m to 0,
// then the folders the install made.
void rollBack(const std::vector<Copied>& copied, std::size_t m, InstallTarget& target,
              InstallView& view, std::chrono::milliseconds pace) {
  const std::size_t c = copied.size();
  for (std::size_t j = 1; j <= c; ++j) {
    view.showCurrentFile(u"正在移除：" + copied[j - 1].name);
    view.pumpEvents();
    target.undoFile(copied[j - 1].file);
    view.wait(pace);
    view.drawProgress(static_cast<double>(c - j) / static_cast<double>(m));
    view.pumpEvents();
  }
  // Folders come last, because a folder can only be removed once its files are gone.
  target.undoFolders();
}

}  // namespace

InstallResult copyPackage(const PackageInfo& info, const PackageSource& source,
                          InstallTarget& target, InstallView& view,
                          std::chrono::milliseconds pace) {
  const std::size_t m = info.entries.size();
  std::vector<Copied> copied;
  InstallResult result;
  auto fail = [&](const Text& description) {
    // Rollback after a failure runs without the pace.
    rollBack(copied, m, target, view, std::chrono::milliseconds(0));
    return InstallResult{InstallOutcome::kFailed, description, {}};
  };
  for (std::size_t k = 1; k <= m; ++k) {
    // Entries are copied from last to first: k = 1 takes entries[m - 1], while the bar still moves
    // by k / m. With no entries the loop is skipped and commit runs at once.
    const FileEntry& entry = info.entries[m - k];
    const Text name = entryFileName(entry.relativePath);
    view.showCurrentFile(u"正在复制：" + name);
    view.pumpEvents();
    try {
      std::string bytes = source.read(entry.offset, entry.size);
      // Checked when the package was opened; checked again in case the file changed since.
      if (!entry.sha256.empty() && sha256Hex(bytes) != entry.sha256)
        throw PackageError("the data of an entry does not match its checksum");
      fs::path file = safeRelativePath(entry.relativePath);
      // A user-edited file that differs from what is on disk is not overwritten; the new copy goes
      // beside it with kNewCopySuffix, and the unsuffixed path is reported as kept.
      if (isUserEditedFile(entry.relativePath) && target.holdsOtherThan(file, bytes)) {
        result.keptUserFiles.push_back(file);
        file += kNewCopySuffix;
      }
      target.writeFile(file, bytes);
      copied.push_back({file, name});
    } catch (const InstallError& e) {
      return fail(e.description());
    } catch (const PackageError&) {
      return fail(Text(message::kPackageUnreadable));
    }
    view.wait(pace);
    view.drawProgress(static_cast<double>(k) / static_cast<double>(m));
    view.pumpEvents();
    // Cancel is checked only between files, so even a cancel during the last file is rolled back
    // before commit.
    if (view.cancelRequested()) {
      rollBack(copied, m, target, view, pace);
      return {InstallOutcome::kCancelled, {}, {}};
    }
  }
  try {
    // commit throws before clearing its records, so the rollback still finds every placed file.
    target.commit();
  } catch (const InstallError& e) {
    return fail(e.description());
  }
  return result;
}

// A full disk, an exceeded quota or a file too large get their own wording; other errors use
// strerror.
Text writeFailure(const fs::path& file, int error) {
  Text why;
  if (error == ENOSPC || error == EDQUOT)
    why = u"磁盘已满（no space left on device）";
  else if (error == EFBIG)
    why = u"文件超过了允许的大小（file too large）";
  else
    why = fromUtf8(std::strerror(error));
  return u"无法写入文件“" + fromUtf8(file.string()) + u"”：" + why;
}

DiskTarget::DiskTarget(fs::path productFolder) : productFolder_(std::move(productFolder)) {}

// Closes every cached folder descriptor, "/" included.
DiskTarget::~DiskTarget() {
  for (const auto& [path, fd] : folders_) ::close(fd);
}

InstallError DiskTarget::failure(const fs::path& shown, int error) const {
  return InstallError(writeFailure(shown, error));
}

// Opens one level as a directory without following a link. A missing level with create set is
// made, and recorded only if this call made it, since EEXIST from a concurrent mkdir is accepted.
// A level still missing gives -1; a symlink gets its own message.
int DiskTarget::openLevel(int parent, const std::string& name, const fs::path& shown, bool create) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(parent, name.c_str(), kFlags);
  if (fd >= 0) return fd;
  int error = errno;
  if (error == ENOENT && create) {
    if (::mkdirat(parent, name.c_str(), 0755) == 0)
      createdFolders_.emplace_back(parent, name);
    else if (errno != EEXIST)
      throw failure(shown, errno);
    fd = ::openat(parent, name.c_str(), kFlags);
    if (fd >= 0) return fd;
    error = errno;
  }
  if (error == ENOENT) return -1;
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    throw InstallError(u"“" + fromUtf8(shown.string()) +
                       u"”是符号链接：安装程序不通过链接写入，请把它换成文件夹或另选安装位置。");
  throw failure(shown, error);
}

int DiskTarget::folder(const fs::path& relative, bool create) {
  if (folders_.empty()) {
    // The installation folder is resolved once, here; from then on every level is opened
    // relative to the one above it, so a link put in later is met, not followed.
    std::error_code error;
    // Links in the existing part of the installation folder are resolved only here.
    installFolder_ = fs::weakly_canonical(fs::absolute(productFolder_.parent_path()), error);
    if (error) throw failure(productFolder_.parent_path(), error.value());
    int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) throw failure("/", errno);
    folders_["/"] = root;
  }
  // folders_ is keyed by full path, so each level is opened once per target.
  fs::path path = "/";
  int fd = folders_["/"];
  // Levels of the installation folder are named by their resolved path, those inside the
  // product folder as the user named them.
  auto step = [&](const fs::path& part, const fs::path& shown) {
    path /= part;
    if (auto known = folders_.find(path); known != folders_.end()) {
      fd = known->second;
      return true;
    }
    int next = openLevel(fd, part.string(), shown, create);
    if (next < 0) return false;
    fd = folders_[path] = next;
    return true;
  };
  // The walk opens the installation folder's levels, then the product folder, then the relative
  // parts: for "/opt/Velora" and "bin" it opens "opt", "Velora" and "bin" from "/".
  for (const fs::path& part : installFolder_.relative_path())
    if (!step(part, path / part)) return -1;
  fs::path shown = productFolder_;
  // Without create, a missing level ends the walk with -1.
  if (!step(productFolder_.filename(), shown)) return -1;
  for (const fs::path& part : relative)
    if (!step(part, shown /= part)) return -1;
  return fd;
}

std::string DiskTarget::keepAside(int dir, const std::string& name, const fs::path& shown) {
  for (int n = 0;; ++n) {
    // Tries ".name.setup-kept", then "-1", "-2" and so on until a name is free.
    std::string kept = "." + name + ".setup-kept" + (n ? "-" + std::to_string(n) : "");
    // RENAME_NOREPLACE never overwrites; EEXIST moves on to the next name.
    if (::renameat2(dir, name.c_str(), dir, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno == EEXIST) continue;
    // A file system that cannot refuse to replace: look first.
    struct stat st {};
    // EINVAL means the file system cannot refuse to replace: a plain rename is used only when the
    // name is checked to be free, and a taken name moves on.
    if (errno == EINVAL && ::fstatat(dir, kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
      if (::renameat(dir, name.c_str(), dir, kept.c_str()) == 0) return kept;
    } else if (errno == EINVAL) {
      continue;
    }
    throw failure(shown, errno);
  }
}

void DiskTarget::writeFile(const fs::path& file, std::string_view bytes) {
  const fs::path shown = productFolder_ / file;
  int dir = folder(file.parent_path(), true);
  Placed placed{dir, file.filename().string(), {}};
  const char* name = placed.name.c_str();
  // On a second write of the same file, this install's earlier copy is deleted but the original
  // set-aside name is kept, so undo still restores the file from before the install.
  if (auto earlier = placed_.find(file); earlier != placed_.end()) {
    // A package naming a file twice: the later copy replaces this install's own earlier one.
    placed.kept = earlier->second.kept;
    ::unlinkat(dir, name, 0);
    placed_.erase(earlier);
  } else if (struct stat st{}; ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) throw failure(shown, EISDIR);
    placed.kept = keepAside(dir, placed.name, shown);
  } else if (errno != ENOENT) {
    throw failure(shown, errno);
  }
  // Puts the folder back as it was before this call and describes the failure.
  auto undo = [&](int error, bool created) {
    if (created) ::unlinkat(dir, name, 0);
    if (!placed.kept.empty()) ::renameat(dir, placed.kept.c_str(), dir, name);
    return failure(shown, error);
  };
  // Content starting like an ELF binary or a "#!" script gets mode 0755.
  bool executable = bytes.starts_with(
                        "\x7f"
                        "ELF") ||
                    bytes.starts_with("#!");
  // O_EXCL: the name must be free now, since any old file was moved aside.
  int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    executable ? 0755 : 0644);
  if (fd < 0) throw undo(errno, false);
  std::size_t done = 0;
  // Partial writes continue where they stopped; EINTR is retried.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw undo(error, true);
    }
    done += static_cast<std::size_t>(n);
  }
  // A failing close counts as a write failure.
  if (::close(fd) != 0) throw undo(errno, true);
  // Recorded only after a complete write, since failures inside this call are undone here.
  placed_[file] = placed;
}

// A missing folder or file gives false; a stat error, a non-regular file, another size, an
// unreadable file or other bytes give true.
bool DiskTarget::holdsOtherThan(const fs::path& file, std::string_view bytes) {
  int dir = folder(file.parent_path(), false);
  if (dir < 0) return false;
  const std::string name = file.filename().string();
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno != ENOENT;
  if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != bytes.size()) return true;
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  std::string held(bytes.size(), '\0');
  std::size_t done = 0;
  while (done < held.size()) {
    ssize_t n = ::read(fd, held.data() + done, held.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // An early end of file leaves done short, which counts as different.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return done != held.size() || held != bytes;
}

// A file not recorded, never written or already undone, is ignored; failures of unlink or rename
// are not reported.
void DiskTarget::undoFile(const fs::path& file) {
  auto placed = placed_.find(file);
  if (placed == placed_.end()) return;
  const Placed& p = placed->second;
  ::unlinkat(p.folder, p.name.c_str(), 0);
  if (!p.kept.empty()) ::renameat(p.folder, p.kept.c_str(), p.folder, p.name.c_str());
  placed_.erase(placed);
}

void DiskTarget::undoFolders() {
  // Reverse order removes a child before its parent; a folder that is not empty stays.
  for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
    ::unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
  createdFolders_.clear();
}

void DiskTarget::commit() {
  // The new files reach the disk before the old ones are dropped: a failure in writing back
  // (a full disk found late) still finds the earlier installation to put back.
  std::set<dev_t> synced;
  for (const auto& [file, placed] : placed_) {
    struct stat st {};
    // Each device is synced once, by its st_dev; if fstat fails, the folder is synced anyway.
    if (::fstat(placed.folder, &st) == 0 && !synced.insert(st.st_dev).second) continue;
    if (::syncfs(placed.folder) != 0) throw failure(productFolder_ / file, errno);
  }
  // Set-aside files are deleted only after every file system is synced.
  for (const auto& [file, placed] : placed_)
    if (!placed.kept.empty()) ::unlinkat(placed.folder, placed.kept.c_str(), 0);
  placed_.clear();
  // With the records cleared, a later undo changes nothing.
  createdFolders_.clear();
}

}  // namespace vel::setup
