// The common open and save dialogs. A backend shows a dialog and tells which files the user
// chose; the service writes that choice into the file buffer in the form the system's dialog
// leaves there, so that callers parse it as they would on the system:
//   one file:       its full path, then NUL;
//   several files:  their folder (no trailing "/" unless it is the root), NUL, each name and a
//                   NUL, then one more NUL;
// and the rest of the buffer as the caller filled it (blanks, typically). A program or test
// chooses the backend; the terminal prompt until then.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel {

namespace ofn {
inline constexpr std::uint32_t kHideReadOnly = 0x4;
inline constexpr std::uint32_t kAllowMultiSelect = 0x200;
inline constexpr std::uint32_t kPathMustExist = 0x800;
inline constexpr std::uint32_t kFileMustExist = 0x1000;
inline constexpr std::uint32_t kExplorer = 0x80000;
}  // namespace ofn

enum class FileDialogKind { kOpen, kSave };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::kOpen;
  std::uint32_t flags = 0;
  Long owner = 0;
  Text title;
  Text initialDir;
  // Pairs of a description and a pattern list ("*.dxf;*.dwg"), each ended by a NUL, the whole
  // ended by one more NUL.
  Text filter;
  // What the name field opens with; receives the choice.
  Text file;
};

// One entry of a filter: what the user reads, and the patterns it stands for.
struct FileFilterEntry {
  Text description;
  std::vector<Text> patterns;
};
VEL_API std::vector<FileFilterEntry> parseFileFilter(const Text& filter);

// The choice in the buffer form above; nullopt when several files do not share one folder,
// which no dialog can give.
VEL_API std::optional<Text> fileDialogResult(const std::vector<Text>& paths);

// The name field of a dialog as typed: one name, or several each in double quotes
// ("a.dxf" "b.dxf").
VEL_API std::vector<Text> splitNameField(const Text& field);

// A name typed or picked, made absolute against the dialog's folder (the working folder when
// it has none).
VEL_API Text resolveChosenName(const Text& name, const Text& initialDir);

// Why a choice cannot be taken under the request's flags (a missing file where one must exist,
// several files where one is asked for); empty when it can.
VEL_API Text refuseChoice(const FileDialogRequest& request, const std::vector<Text>& paths);

class VEL_API FileDialogBackend {
 public:
  virtual ~FileDialogBackend();
  // The full paths chosen; nullopt when the user cancels.
  virtual std::optional<std::vector<Text>> choose(const FileDialogRequest& request) = 0;
};

// Prints the title and the filter on stderr and reads the name field, one line, from standard
// input: a terminal, or a pipe or a file of answers. The end of input, an empty answer or a
// choice the flags refuse is a cancel.
class VEL_API TerminalFileDialog : public FileDialogBackend {
 public:
  std::optional<std::vector<Text>> choose(const FileDialogRequest& request) override;
};

// Answers from a script, in order (an empty answer is a cancel), then cancels; keeps every
// request shown.
class VEL_API ScriptedFileDialog : public FileDialogBackend {
 public:
  explicit ScriptedFileDialog(std::vector<std::vector<Text>> answers)
      : answers_(answers.begin(), answers.end()) {}
  std::optional<std::vector<Text>> choose(const FileDialogRequest& request) override;
  const std::vector<FileDialogRequest>& requests() const { return requests_; }

 private:
  std::deque<std::vector<Text>> answers_;
  std::vector<FileDialogRequest> requests_;
};

// Process-wide; nullptr sets the terminal prompt back.
VEL_API void setFileDialogBackend(std::shared_ptr<FileDialogBackend> backend);

// Shows the dialog. False when the user cancels or the dialog fails; otherwise the choice is
// written over the start of `request.file` (which grows when the choice is longer).
VEL_API bool showFileDialog(FileDialogRequest& request);

}  // namespace vel
