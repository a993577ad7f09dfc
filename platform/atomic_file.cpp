#include "vel/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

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
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw Failure(err::kFileNotFound);
  // A folder opens like a file here, and reading it throws from inside the stream.
  if (std::filesystem::is_directory(path, ec)) throw Failure(err::kPathFileAccess);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(err::kPathFileAccess);
  try {
    // Sized once from the file system: growing the string as the bytes come would copy a large
    // drawing a dozen times and, at its last doubling, hold it almost twice.
    std::error_code sizeError;
    std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    std::string bytes(sizeError ? 0 : static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw Failure(err::kPathFileAccess);
    return bytes;
  } catch (const std::ios_base::failure&) {
    throw Failure(err::kPathFileAccess);
  }
}

std::filesystem::path pathFromText(const Text& text) {
  return std::filesystem::path(toUtf8(text));
}

}  // namespace vel
