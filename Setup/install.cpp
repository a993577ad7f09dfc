#include "Setup/install.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Setup/messages.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace {

std::string narrow(const Text& t) {
  return toUtf8(t);
}

}  // namespace

InstallError::InstallError(const Text& description)
    : std::runtime_error(narrow(description)), description_(description) {}

std::filesystem::path entryTarget(const std::filesystem::path& productFolder,
                                  const FileEntry& entry) {
  return productFolder / safeRelativePath(entry.relativePath);
}

void rollBack(const PackageInfo& info, std::size_t copied,
              const std::filesystem::path& productFolder, InstallTarget& target, InstallView& view,
              std::chrono::milliseconds pace) {
  const std::size_t m = info.entries.size();
  for (std::size_t j = 1; j <= copied; ++j) {
    const FileEntry& entry = info.entries[m - j];
    view.showCurrentFile(u"正在移除：" + entryFileName(entry.relativePath));
    view.pumpEvents();
    target.removeFile(entryTarget(productFolder, entry));
    view.wait(pace);
    view.drawProgress(static_cast<double>(copied - j) / static_cast<double>(m));
    view.pumpEvents();
  }
  target.removeFolderIfEmpty(productFolder);
}

InstallResult copyPackage(const PackageInfo& info, const PackageSource& source,
                          const std::filesystem::path& productFolder, InstallTarget& target,
                          InstallView& view, std::chrono::milliseconds pace) {
  const std::size_t m = info.entries.size();
  std::size_t copied = 0;
  for (std::size_t k = 1; k <= m; ++k) {
    const FileEntry& entry = info.entries[m - k];
    view.showCurrentFile(u"正在复制：" + entryFileName(entry.relativePath));
    view.pumpEvents();
    try {
      if (entry.size == 0)
        throw InstallError(u"文件“" + entryFileName(entry.relativePath) +
                           u"”的长度为零，无法复制。");
      std::string bytes = source.read(entry.offset, entry.size);
      std::filesystem::path file = entryTarget(productFolder, entry);
      target.createFolders(file.parent_path());
      target.writeFile(file, bytes);
    } catch (const InstallError& e) {
      rollBack(info, copied, productFolder, target, view, std::chrono::milliseconds(0));
      return {InstallOutcome::kFailed, e.description()};
    } catch (const PackageError&) {
      rollBack(info, copied, productFolder, target, view, std::chrono::milliseconds(0));
      return {InstallOutcome::kFailed, Text(message::kPackageUnreadable)};
    }
    copied = k;
    view.wait(pace);
    view.drawProgress(static_cast<double>(k) / static_cast<double>(m));
    view.pumpEvents();
    if (view.cancelRequested()) {
      rollBack(info, copied, productFolder, target, view, pace);
      return {InstallOutcome::kCancelled, {}};
    }
  }
  return {InstallOutcome::kComplete, {}};
}

void DiskTarget::createFolders(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

void DiskTarget::writeFile(const std::filesystem::path& file, std::string_view bytes) {
  bool executable = bytes.starts_with(
                        "\x7f"
                        "ELF") ||
                    bytes.starts_with("#!");
  // Replacing rather than writing over a file keeps a running copy of a program intact.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0755 : 0644);
  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    return InstallError(u"无法写入文件“" + fromUtf8(file.string()) + u"”：" +
                        fromUtf8(std::strerror(error)));
  };
  if (fd < 0) throw fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    fd = -1;
    throw fail(errno);
  }
}

void DiskTarget::removeFile(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void DiskTarget::removeFolderIfEmpty(const std::filesystem::path& folder) {
  ::rmdir(folder.c_str());
}

}  // namespace vel::setup
