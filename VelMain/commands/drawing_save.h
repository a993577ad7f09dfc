// Saving an edited drawing so that no file is ever left part-written: the new drawing is
// written whole to a hidden temporary file beside its target first; only then, when the drawing
// is saved over itself, does the backup move on (the old drawing hard-linked as DRAWING.bak,
// never copied), and last the temporary file is renamed into place. A failed write leaves the
// drawing and its older backup as they were.
#pragma once

#include <filesystem>
#include <functional>

namespace vel::app {

// Writes the whole new drawing to the path it is given, or throws vel::Failure.
using DrawingWriter = std::function<void(const std::filesystem::path& file)>;

// DRAWING.bak beside the drawing.
std::filesystem::path backupOf(const std::filesystem::path& drawing);

// Saves through `write` to `target`; with `keepBackup` the file that `target` names (which must
// exist) becomes its backup. Failures go to the caller as vel::Failure naming the file, with
// every temporary file removed. SIGINT and SIGTERM during the save are held until it is over:
// the temporary files are removed, nothing is renamed, and the signal then ends the program as
// it would have.
void saveDrawing(const std::filesystem::path& target, bool keepBackup, const DrawingWriter& write);

}  // namespace vel::app
