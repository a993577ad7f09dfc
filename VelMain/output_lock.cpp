#include "VelMain/output_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ostream.h>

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

}  // namespace

std::optional<OutputFolderLock> OutputFolderLock::take(const std::filesystem::path& folder,
                                                       bool wait, std::ostream& err) {
  const std::filesystem::path file = folder / kFileName;
  // Never through a link: the lock file is this program's own.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A folder nobody can write into needs no turns; the frames fail there with their reason.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) return OutputFolderLock(-1);
  if (fd < 0) {
    fmt::print(err, "velora: cannot lock the output folder {}: {}\n", folder.string(),
               std::strerror(errno));
    return std::nullopt;
  }
  bool told = false;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // only a help to whoever waits; the lock itself is taken
  }
  return OutputFolderLock(fd);
}

OutputFolderLock::OutputFolderLock(OutputFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

OutputFolderLock::~OutputFolderLock() {
  // Closing lets the lock go; the file stays, since removing it would let a waiter that opened
  // it already hold a lock on a file that is gone while a newcomer locks a new one.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vel::app
