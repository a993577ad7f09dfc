#include "VelMain/commands/drawing_save.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <string>

#include "VelMain/interrupt_request.h"
#include "vel/automation.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

Text nameOf(const fs::path& path) {
  return fromUtf8(path.string());
}

// A file system without hard links (FAT on a memory stick) refuses the link itself.
bool linksRefused(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// How the old drawing becomes the backup: by a hard link, made under a hidden name and renamed
// over the older backup, so that DRAWING.bak is at every moment either the older backup or the
// whole drawing as it was. Where links are refused the drawing itself is renamed to the backup
// just before the new one takes its place (and back again when that fails).
class BackupTurn {
 public:
  explicit BackupTurn(fs::path drawing)
      : drawing_(std::move(drawing)), backup_(backupOf(drawing_)) {
    for (int attempt = 0;; ++attempt) {
      link_ = drawing_.parent_path() / ("." + drawing_.filename().string() + ".bak." +
                                        std::to_string(::getpid()) + "." + std::to_string(attempt));
      if (::link(drawing_.c_str(), link_.c_str()) == 0) break;
      int e = errno;
      link_.clear();
      if (linksRefused(e)) return;
      if (e != EEXIST || attempt == 8) throw fileWriteFailure(backup_, e);
    }
    if (::rename(link_.c_str(), backup_.c_str()) != 0) {
      int e = errno;
      ::unlink(link_.c_str());
      throw fileWriteFailure(backup_, e);
    }
    link_.clear();
    linked_ = true;
  }
  ~BackupTurn() {
    if (!link_.empty()) ::unlink(link_.c_str());
  }
  BackupTurn(const BackupTurn&) = delete;
  BackupTurn& operator=(const BackupTurn&) = delete;

  // Puts the new drawing in place, keeping the backup turned.
  void replaceDrawing(PendingFile& fresh) {
    if (linked_) {
      fresh.commit();
      return;
    }
    if (::rename(drawing_.c_str(), backup_.c_str()) != 0) throw fileWriteFailure(backup_, errno);
    try {
      fresh.commit();
    } catch (const Failure&) {
      ::rename(backup_.c_str(), drawing_.c_str());
      throw;
    }
  }

 private:
  fs::path drawing_, backup_, link_;
  bool linked_ = false;
};

bool signalHeld() {
  return interruptAsked() || terminationAsked();
}

void saveWhileSignalsAreHeld(const fs::path& target, bool keepBackup, const DrawingWriter& write) {
  // A read-only drawing is refused before anything moves, as the system refuses to write over it.
  if (keepBackup && ::access(target.c_str(), W_OK) != 0) throw fileWriteFailure(target, errno);
  PendingFile fresh(target);
  try {
    write(fresh.path());
  } catch (const Failure& f) {
    throw Failure(f.number(), u"无法保存 " + nameOf(target) + u"：" + f.description());
  }
  if (signalHeld()) return;
  if (!keepBackup) {
    fresh.commit();
    return;
  }
  BackupTurn backup(target);
  if (signalHeld()) return;
  backup.replaceDrawing(fresh);
}

// Ends the program by the signal, as it would have ended had the signal not been held.
[[noreturn]] void endBy(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace

fs::path backupOf(const fs::path& drawing) {
  return fs::path(drawing.string() + ".bak");
}

void saveDrawing(const fs::path& target, bool keepBackup, const DrawingWriter& write) {
  std::exception_ptr failure;
  {
    InterruptAsksToCancel hold(true);
    try {
      saveWhileSignalsAreHeld(target, keepBackup, write);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Every temporary file is gone by now.
  if (terminationAsked()) endBy(terminationSignal());
  if (interruptAsked()) endBy(SIGINT);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vel::app
