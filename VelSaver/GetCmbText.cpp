/*
 * Holds the watcher pass and its helpers. tick walks the top-level windows, and answerFields fills
 * each matching dialog's name fields and returns its Save button, which tick presses with a button
 * down and a button up. Path choice uses the injected presence test and set-aside action, so
 * callers can swap the file checks.
 */
#include "VelSaver/GetCmbText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::saver {

namespace {

Text cleaned(std::u16string_view text) {
  // NULs are dropped anywhere in the text, not only at the end, before trimming: "Save\0\0"
  // compares as "Save".
  Text kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [](char16_t c) { return c != u'\0'; });
  return trimSpaces(kept);
}

// Where the marker starts at or after `from`, compared by case folding; npos when it does not.
std::size_t findMarker(std::u16string_view text, std::size_t from) {
  constexpr std::u16string_view marker = kNameMarker;
  for (std::size_t i = from; i + marker.size() <= text.size(); ++i)
    if (equalsIgnoreCase(text.substr(i, marker.size()), marker)) return i;
  return std::u16string_view::npos;
}

bool classIsNameField(std::u16string_view className) {
  // Matches when the folded class name contains the folded field class anywhere, so a longer class
  // name embedding it still counts.
  return foldCase(className).find(foldCase(kNameFieldClass)) != Text::npos;
}

}  // namespace

WindowText readWindowText(DesktopWindows& desktop, WindowHandle window) {
  WindowText read;
  read.title = desktop.textLength(window) > 0 ? cleaned(desktop.text(window)) : Text(u"No Title");
  read.className = cleaned(desktop.className(window));
  return read;
}

Text sequenceSuffix(int n) {
  Text digits = fromUtf8(std::to_string(n));
  // Pads to at least three digits: 7 gives "-007", and 1234 stays "-1234".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
  return u"-" + digits;
}

bool containsMarker(std::u16string_view text) {
  return findMarker(text, 0) != std::u16string_view::npos;
}

Text replaceMarker(std::u16string_view text, std::u16string_view replacement) {
  constexpr std::size_t markerLength = std::u16string_view(kNameMarker).size();
  Text out;
  std::size_t from = 0;
  for (std::size_t at = findMarker(text, 0); at != std::u16string_view::npos;
       at = findMarker(text, from)) {
    out.append(text.substr(from, at - from)).append(replacement);
    // The search resumes in the original text past the match, so a replacement is never searched
    // again; one marker between "a" and "b" with "-001" yields "a-001b".
    from = at + markerLength;
  }
  out.append(text.substr(from));
  return out;
}

bool filePresent(const Text& path) {
  int fd = ::open(pathFromText(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // A path that opens but is a directory counts as absent, and so does a failing fstat.
  bool regular = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return regular;
}

bool folderExists(const Text& path) {
  struct stat info {};
  return !path.empty() && ::stat(pathFromText(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Text numberedPath(const Text& folder, std::u16string_view proposedName,
                  const FilePresence& present) {
  // Tries -001, -002 and on in order; with -001 and -002 present, the result uses -003.
  for (int n = 1;; ++n) {
    Text path = folder + replaceMarker(proposedName, sequenceSuffix(n));
    if (!present(path)) return path;
  }
}

Text sheetPath(const Text& folder, std::u16string_view proposedName, Long sheet) {
  return folder + replaceMarker(proposedName, sequenceSuffix(sheet));
}

void keepAsBackup(const Text& path) {
  std::error_code ignored;
  // The error goes to the ignored code, so a failed rename leaves the file in place.
  std::filesystem::rename(pathFromText(path), pathFromText(path + u".bak"), ignored);
}

Long sheetOf(DesktopWindows& desktop, const std::vector<WindowHandle>& children) {
  for (WindowHandle child : children) {
    // Only children of the sheet class, in any case, are read; the first whole number from 1 to
    // 999999 wins, so " 12 " gives 12 while "12a" or "0" moves on.
    if (!equalsIgnoreCase(readWindowText(desktop, child).className, kSheetClass)) continue;
    std::string digits = toUtf8(trimSpaces(desktop.text(child)));
    long sheet = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), sheet);
    // A number no batch reaches is no sheet: the file is numbered as if none were said.
    if (error == std::errc() && end == digits.data() + digits.size() && sheet > 0 &&
        sheet <= 999999)
      return static_cast<Long>(sheet);
  }
  return 0;
}

DialogWatcher::DialogWatcher(DesktopWindows& desktop, SaveTarget target, FilePresence present,
                             SetAside setAside)
    : desktop_(desktop),
      target_(std::move(target)),
      present_(std::move(present)),
      setAside_(std::move(setAside)) {}

TickOutcome DialogWatcher::tick() {
  TickOutcome outcome;
  for (WindowHandle dialog : desktop_.topLevelWindows()) {
    if (!desktop_.isVisible(dialog)) continue;
    if (readWindowText(desktop_, dialog).title != kDialogTitle) continue;
    ++outcome.dialogsSeen;
    WindowHandle save = answerFields(dialog, outcome);
    if (save == 0) continue;
    desktop_.leftButtonDown(save, kPressPoint);
    desktop_.leftButtonUp(save, kPressPoint);
    ++outcome.savesPressed;
    if (target_.kind == SaveTarget::Kind::kExactFile) break;
  }
  return outcome;
}

WindowHandle DialogWatcher::answerFields(WindowHandle dialog, TickOutcome& outcome) {
  WindowHandle save = 0;
  std::vector<WindowHandle> children = descendantWindows(desktop_, dialog);
  Long sheet =
      target_.kind == SaveTarget::Kind::kNumberedInFolder ? sheetOf(desktop_, children) : 0;
  for (WindowHandle child : children) {
    WindowText read = readWindowText(desktop_, child);
    if (classIsNameField(read.className)) {
      Text proposed = desktop_.text(child);
      // The proposed name is cut at its first NUL so that padding cannot hide or split the marker.
      if (std::size_t nul = proposed.find(u'\0'); nul != Text::npos) proposed.resize(nul);
      if (target_.kind == SaveTarget::Kind::kExactFile) {
        writeField(child, target_.path);
        ++outcome.fieldsWritten;
      } else if (containsMarker(proposed)) {
        writeField(child, numberedName(proposed, sheet));
        ++outcome.fieldsWritten;
      }
    } else if (read.title == kSaveButtonText) {
      save = child;
    }
  }
  return save;
}

// A sheet's file keeps the sheet's number whatever became of the sheets before it: the first
// free number would give a lost sheet's number to the next. An earlier file of that sheet (a
// batch before) is kept aside rather than replaced.
Text DialogWatcher::numberedName(std::u16string_view proposed, Long sheet) {
  if (sheet <= 0) return numberedPath(target_.path, proposed, present_);
  Text path = sheetPath(target_.path, proposed, sheet);
  // Sheet 4 gives "-004" even when "-003" is free, and an existing "-004" file is set aside first.
  if (present_(path)) setAside_(path);
  return path;
}

void DialogWatcher::writeField(WindowHandle field, const Text& path) {
  // Written twice, so that a field that rewrites itself on its first change still ends up
  // holding the path.
  desktop_.setText(field, path);
  desktop_.setText(field, path);
}

}  // namespace vel::saver
