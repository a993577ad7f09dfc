#include "vel/platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#include "vel/automation.h"
#include "vel/platform/text.h"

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

// Failures kept for takeWriteFailure, newest last. Few files fail in one run, and one nobody
// asks about must not be kept for ever: the oldest goes past this many.
constexpr std::size_t kFailuresKept = 64;

struct KeptFailures {
  std::mutex lock;
  std::deque<std::pair<std::string, Failure>> failures;
};

KeptFailures& keptFailures() {
  static KeptFailures kept;
  return kept;
}

std::string keyOf(const std::filesystem::path& target) {
  return target.lexically_normal().string();
}

}  // namespace

Failure fileWriteFailure(const std::filesystem::path& target, int error) {
  Long number = numberForErrno(error);
  Text reason = fromUtf8(std::strerror(error));
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) reason = u"磁盘已满（" + reason + u"）";
  Failure failure(number,
                  errorDescription(number) + u"：" + fromUtf8(target.string()) + u"：" + reason);
  KeptFailures& kept = keptFailures();
  std::lock_guard guard(kept.lock);
  if (kept.failures.size() >= kFailuresKept) kept.failures.pop_front();
  kept.failures.emplace_back(keyOf(target), failure);
  return failure;
}

std::optional<Failure> takeWriteFailure(const std::filesystem::path& target) {
  const std::string key = keyOf(target);
  KeptFailures& kept = keptFailures();
  std::lock_guard guard(kept.lock);
  std::optional<Failure> found;
  for (auto it = kept.failures.begin(); it != kept.failures.end();) {
    if (it->first == key) {
      found = it->second;
      it = kept.failures.erase(it);
    } else {
      ++it;
    }
  }
  return found;
}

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
      throw fileWriteFailure(target_, e);
    }
  }
}

PendingFile::~PendingFile() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void PendingFile::commit() {
  int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fileWriteFailure(target_, errno);
  // A disk that fills while the data is flushed reports it here, not at the write.
  int synced = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (synced != 0) throw fileWriteFailure(target_, synced);
  // A read-only target is refused, as the system refuses to write over it.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
    throw fileWriteFailure(target_, EACCES);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) throw fileWriteFailure(target_, errno);
  committed_ = true;
}

}  // namespace vel
