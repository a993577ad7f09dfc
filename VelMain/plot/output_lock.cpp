#include "VelMain/plot/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>
#include <utility>

namespace vel::app {
namespace {

std::string holderOf(int fd) {
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string pid = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.empty() ? std::string("another run") : "the run with process id " + pid;
}

bool stillInFolder(int fd, const std::filesystem::path& file) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(file.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::optional<OutputFolderLock> OutputFolderLock::take(const std::filesystem::path& folder,
                                                       bool wait, std::ostream& err,
                                                       LockSharing sharing) {
  const int kind = sharing == LockSharing::kWithShards ? LOCK_SH : LOCK_EX;
  const std::filesystem::path file = folder / kFileName;
  bool told = false;
  int fd = -1;
  for (;;) {
    // Never through a link: the lock file is this program's own.
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A folder nobody can write into needs no turns; the frames fail there with their reason.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      return OutputFolderLock(-1, {}, sharing);
    if (fd < 0) {
      fmt::print(err, "velora: cannot lock the output folder {}: {}\n", folder.string(),
                 std::strerror(errno));
      return std::nullopt;
    }
    while (::flock(fd, kind | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        fmt::print(err, "velora: cannot lock the output folder {}: {}\n", folder.string(),
                   std::strerror(errno));
        ::close(fd);
        return std::nullopt;
      }
      if (!wait) {
        fmt::print(err, "velora: {} is writing into {}; not waiting for it (--no-wait)\n",
                   holderOf(fd), folder.string());
        ::close(fd);
        return std::nullopt;
      }
      if (!told) {
        fmt::print(err, "velora: waiting for {}, which is writing into {}\n", holderOf(fd),
                   folder.string());
        err.flush();
        told = true;
      }
      // Polled, not blocked on, so that Ctrl-C ends the wait at once.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The holder before us removes the file as it lets go; a lock on a file no longer in the
    // folder holds nothing, so take the one there now.
    if (stillInFolder(fd, file)) break;
    ::close(fd);
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // only a help to whoever waits; the lock itself is taken
  }
  return OutputFolderLock(fd, file, sharing);
}

OutputFolderLock::OutputFolderLock(OutputFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)), sharing_(other.sharing_) {}

OutputFolderLock::~OutputFolderLock() {
  // Removed while still held, so the folder keeps nothing of the run but its outputs; a waiter
  // that opened the removed file finds it gone once it gets the lock and takes a new one. A
  // shard removes it only when it is the last holder: removed under shards still writing, the
  // next whole run would lock a new file and write beside them.
  if (fd_ < 0) return;
  if (sharing_ == LockSharing::kAlone || ::flock(fd_, LOCK_EX | LOCK_NB) == 0)
    ::unlink(file_.c_str());
  ::close(fd_);
}

std::optional<std::vector<OutputFolderLock>> lockFolders(std::vector<std::filesystem::path> folders,
                                                         bool wait, std::ostream& err,
                                                         LockSharing sharing) {
  for (std::filesystem::path& f : folders) f = f.lexically_normal();
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::vector<OutputFolderLock> locks;
  locks.reserve(folders.size());
  for (const std::filesystem::path& folder : folders) {
    std::optional<OutputFolderLock> lock = OutputFolderLock::take(folder, wait, err, sharing);
    if (!lock) return std::nullopt;
    locks.push_back(std::move(*lock));
  }
  return locks;
}

}  // namespace vel::app
