#include "vel/platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "vel/automation.h"

namespace vel {
namespace {

Long numberForErrno(int e) {
  return e == ENOENT || e == ENOTDIR ? err::kPathNotFound : err::kPathFileAccess;
}

std::string randomSuffix() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  static const char digits[] = "0123456789abcdef";
  std::string s(12, '0');
  for (auto& c : s) c = digits[gen() % 16];
  return s;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
  std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  mode_t mode = 0666;
  struct stat existing {};
  const bool replaces = ::stat(target_.c_str(), &existing) == 0;
  if (replaces) mode = existing.st_mode & 07777;
  for (int attempt = 0;; ++attempt) {
    temp_ = folder / ("." + target_.filename().string() + "." + randomSuffix());
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // The creation mode passes through the umask; a replaced file keeps exactly what it had.
      if (replaces) (void)::fchmod(fd, mode);
      ::close(fd);
      return;
    }
    if (errno != EEXIST || attempt == 8) {
      int e = errno;
      temp_.clear();
      throw Failure(numberForErrno(e));
    }
  }
}

PendingFile::~PendingFile() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::commit() {
  int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(err::kPathFileAccess);
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced) throw Failure(err::kPathFileAccess);
  // A read-only target is refused, as the system refuses to write over it.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
    throw Failure(err::kPathFileAccess);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw Failure(numberForErrno(errno));
  committed_ = true;
}

}  // namespace vel
