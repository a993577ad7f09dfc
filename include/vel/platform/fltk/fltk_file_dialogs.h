// The open and save dialogs and the folder browser as FLTK windows, for programs with a display.
// Each runs its own event loop until the user chooses or cancels.
#pragma once

#include <string>
#include <utility>

#include "vel/platform/file_dialog.h"
#include "vel/platform/folder_browser.h"

namespace vel {

// FLTK's own file chooser. The system's filter becomes the chooser's filter menu; a choice that
// the request's flags refuse (a file that must exist and does not) is said in an alert and the
// chooser shown again. Names typed are taken relative to the folder the chooser shows.
// A font family given is made FLTK's everywhere (fltk_fonts.h) when the first dialog shows.
class FltkFileDialog final : public FileDialogBackend {
 public:
  explicit FltkFileDialog(Text fontFamily = {}) : fontFamily_(std::move(fontFamily)) {}
  std::optional<std::vector<Text>> choose(const FileDialogRequest& request) override;

 private:
  Text fontFamily_;
};

// FLTK's folder chooser, rooted at the file system, with the prompt as its title; the path as
// the system gives it: without "." or "..", without a trailing "/" (except the root).
class FltkFolderBrowser final : public FolderBrowser {
 public:
  explicit FltkFolderBrowser(Text fontFamily = {}) : fontFamily_(std::move(fontFamily)) {}
  Text browse(const Text& prompt) override;

 private:
  Text fontFamily_;
};

// A folder browser of FLTK's own, rooted at the file system, with `prompt` as its title.
// Empty on cancel.
Text browseFolderFltk(const Text& prompt);

// The system's filter (description, NUL, "*.a;*.b", NUL, ..., NUL) in the chooser's form, entries
// separated by tabs: "description ({*.a,*.b})", the description without patterns of its own in
// brackets at its end. "*.*" (every file there) becomes "*".
std::string fltkFileFilter(const Text& filter);

}  // namespace vel
