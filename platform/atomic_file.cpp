#include "vel/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel {

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  PendingFile out(path);
  int fd = ::open(out.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw fileWriteFailure(path, errno);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw fileWriteFailure(path, e);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) throw fileWriteFailure(path, errno);
  out.commit();
}

std::string readWholeFile(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come; a folder opens
  // like a file and fails only when read. Both are refused before a byte is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw Failure(errno == ENOENT || errno == ENOTDIR ? err::kFileNotFound : err::kPathFileAccess);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) throw Failure(err::kPathFileAccess);
  // Sized once from the file system: growing the string as the bytes come would copy a large
  // drawing a dozen times and, at its last doubling, hold it almost twice.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  auto readSome = [&](char* into, std::size_t room) -> std::size_t {
    while (true) {
      ssize_t n = ::read(fd, into, room);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw Failure(err::kPathFileAccess);
    }
  };
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t n = readSome(bytes.data() + filled, bytes.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  // A file that grew since fstat is read to its end all the same.
  char more[4096];
  while (std::size_t n = readSome(more, sizeof more)) bytes.append(more, n);
  return bytes;
}

std::filesystem::path pathFromText(const Text& text) {
  return std::filesystem::path(toUtf8(text));
}

}  // namespace vel
