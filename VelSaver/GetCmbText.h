// The save-dialog watcher: one pass over the desktop finds every shown PDF printer save dialog,
// writes the target file's path into its name field and presses its Save button. Timers, the
// command line and windows of our own belong to the fronts (Form1, Form2); this is only the pass,
// so that it runs the same on the in-memory desktop of the tests and on a real display.
#pragma once

#include <functional>
#include <vector>

#include "vel/automation.h"
#include "vel/platform/desktop_windows.h"

namespace vel::saver {

inline constexpr char16_t kDialogTitle[] = u"另存 PDF 文件为";
inline constexpr char16_t kSaveButtonText[] = u"保存(&S)";
inline constexpr char16_t kNameFieldClass[] = u"COMBOBOX";
inline constexpr char16_t kNameMarker[] = u"Model (1)";
// The dialog's child, never shown, whose text is the number of the sheet the dialog is for.
inline constexpr char16_t kSheetClass[] = u"VeloraSheet";
// The point of the Save button the press lands on, as the left button messages carry it.
inline constexpr ClientPoint kPressPoint{1, 1};

// Where the answered dialogs save.
struct SaveTarget {
  enum class Kind {
    // Into a folder (ending in the path separator), under the printer's proposed name with its
    // marker replaced by the suffix of the sheet the dialog is for, or, from a dialog that says
    // no sheet, by the first free sequence suffix.
    kNumberedInFolder,
    // Exactly this file, whatever the printer proposed: the engine's frame, which the engine
    // looks for afterwards. One dialog is answered.
    kExactFile,
  };
  Kind kind = Kind::kNumberedInFolder;
  Text path;
};

// A window's title and class name as the watcher compares them: blanks trimmed at both ends and
// NUL characters dropped; a window without text is titled "No Title".
struct WindowText {
  Text title;
  Text className;
};
WindowText readWindowText(DesktopWindows& desktop, WindowHandle window);

// "-001" … "-099", "-100", …: at least three digits.
Text sequenceSuffix(int n);

bool containsMarker(std::u16string_view text);
// Every occurrence of the marker, in any letter case, replaced.
Text replaceMarker(std::u16string_view text, std::u16string_view replacement);

// A file counts as present when it can be opened for reading; a folder, a missing file or a path
// that cannot be opened counts as absent. Nothing is left open.
bool filePresent(const Text& path);
// A folder (or a link to one) exists at the path, taken as typed.
bool folderExists(const Text& path);
using FilePresence = std::function<bool(const Text& path)>;
// Moves an earlier file out of the way of the one about to be saved under its name.
using SetAside = std::function<void(const Text& path)>;
// Keeps the earlier file as its one ".bak" copy (an older copy is replaced); a file that cannot
// be moved stays, and the save replaces it.
void keepAsBackup(const Text& path);

// The sheet number a dialog's children carry; 0 when none does.
Long sheetOf(DesktopWindows& desktop, const std::vector<WindowHandle>& children);

// The folder followed by the proposed name with its marker replaced by the first sequence suffix
// whose file is absent.
Text numberedPath(const Text& folder, std::u16string_view proposedName,
                  const FilePresence& present);
// The folder followed by the proposed name with its marker replaced by the sheet's suffix.
Text sheetPath(const Text& folder, std::u16string_view proposedName, Long sheet);

struct TickOutcome {
  int dialogsSeen = 0;    // shown windows with the dialog's title
  int fieldsWritten = 0;  // name fields given a path
  int savesPressed = 0;   // Save buttons pressed
};

class DialogWatcher {
 public:
  DialogWatcher(DesktopWindows& desktop, SaveTarget target, FilePresence present = filePresent,
                SetAside setAside = keepAsBackup);

  // One pass over every top-level window. An exact target stops at the first dialog whose Save
  // it pressed: the other dialogs on the desktop are other frames', answered by their own
  // instances.
  TickOutcome tick();

  const SaveTarget& target() const { return target_; }

 private:
  // Fills the dialog's name fields; the Save button found in it, or 0.
  WindowHandle answerFields(WindowHandle dialog, TickOutcome& outcome);
  void writeField(WindowHandle field, const Text& path);
  Text numberedName(std::u16string_view proposed, Long sheet);

  DesktopWindows& desktop_;
  SaveTarget target_;
  FilePresence present_;
  SetAside setAside_;
};

}  // namespace vel::saver
