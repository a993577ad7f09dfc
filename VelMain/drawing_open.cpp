#include "VelMain/drawing_open.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "VelMain/failure_text.h"
#include "VelMain/file_kind.h"
#include "host/dxf/file_start.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

std::string whyNotADrawing(const dxf::FileStart& start) {
  switch (start.kind) {
    case dxf::FileStartKind::kEmpty:
      return "the file is empty";
    case dxf::FileStartKind::kBinaryDxf:
      return "a binary DXF file; only text DXF drawings are read: save it as text DXF";
    case dxf::FileStartKind::kNotADrawing:
      return fmt::format("not a drawing (it starts with \"{}\")", start.shown);
    // The host picks the reader by the same first bytes and says what it cannot read.
    case dxf::FileStartKind::kDwg:
    case dxf::FileStartKind::kTextDxf:
      break;
  }
  return {};
}

// The first bytes of a file, enough to tell its kind; nullopt with errno set when unreadable.
std::optional<std::string> headOf(const std::string& file) {
  // O_NONBLOCK: should the file have been swapped for a FIFO since, opening does not wait.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char head[64];
  ssize_t n = ::read(fd, head, sizeof head);
  int readError = errno;
  ::close(fd);
  errno = readError;
  if (n < 0) return std::nullopt;
  return std::string(head, static_cast<std::size_t>(n));
}

}  // namespace

bool holdsDwg(const std::string& path) {
  if (!notARegularFile(path).empty()) return false;
  auto head = headOf(pathFromText(fromAnsi(path)).string());
  return head && dxf::classifyFileStart(*head).kind == dxf::FileStartKind::kDwg;
}

std::string drawingFileProblem(const std::string& path) {
  const std::string file = pathFromText(fromAnsi(path)).string();
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0)
    return errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
  if (std::string kind = notARegularFile(path); !kind.empty()) return "it is " + kind;
  if (status.st_size == 0) return "the file is empty";
  std::optional<std::string> head = headOf(file);
  if (!head) return std::strerror(errno);
  return whyNotADrawing(dxf::classifyFileStart(*head));
}

bool openDrawing(Session& session, const std::string& path, core::DocRef& doc,
                 std::string& reason) {
  doc = nullptr;
  reason = drawingFileProblem(path);
  if (!reason.empty()) return false;
  try {
    doc = session.app->Documents()->Open(fromAnsi(path));
  } catch (const Failure& f) {
    reason = failureText(f);
    return false;
  }
  if (doc) return true;
  reason = "the host did not open it";
  return false;
}

}  // namespace vel::app
