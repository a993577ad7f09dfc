#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/text.h"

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

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::filesystem::path temp = folder / ("." + path.filename().string() + "." + randomSuffix());

  // Keep the permissions of the file being replaced, or the usual ones for a new file.
  mode_t mode = 0666;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw Failure(numberForErrno(errno));
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(temp.c_str());
      throw Failure(err::kPathFileAccess);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    throw Failure(err::kPathFileAccess);
  }
  // A read-only target is refused as the system refuses to overwrite it.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    ::unlink(temp.c_str());
    throw Failure(err::kPathFileAccess);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    throw Failure(numberForErrno(e));
  }
}

std::string readWholeFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw Failure(err::kFileNotFound);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(err::kPathFileAccess);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure(err::kPathFileAccess);
  return bytes;
}

std::filesystem::path pathFromText(const Text& text) { return std::filesystem::path(toUtf8(text)); }

}  // namespace vel
