/*
 * Turns a file-dialog request into a list of chosen paths and writes that list back into the
 * request's buffer in null-separated form. showFileDialog takes the backend set by
 * setFileDialogBackend (a terminal prompt when none is set), asks it to choose, then packs the
 * answer with fileDialogResult. The free helpers parse filter strings, split a typed name field,
 * make names absolute and check the request's existence flags, and the terminal backend uses them
 * in that order. The backend pointer is shared under a mutex and copied out before choose runs, so
 * a backend can be swapped while another is open.
 */
#include "vel/platform/file_dialog.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

// Guards currentBackend, and is held only while the pointer is read or swapped.
std::mutex backendLock;
std::shared_ptr<FileDialogBackend> currentBackend;

// Returns the text before the last slash: "/a/b.dxf" gives "/a", "/b.dxf" gives "/" so the root
// keeps its slash, and a name with no slash gives an empty text.
Text folderOf(const Text& path) {
  std::size_t slash = path.find_last_of(u'/');
  if (slash == Text::npos) return {};
  return slash == 0 ? Text(u"/") : path.substr(0, slash);
}

// The error_code overloads do not throw, so an unreadable or missing path simply counts as no.
bool isFile(const Text& path) {
  std::error_code ec;
  return fs::is_regular_file(pathFromText(path), ec);
}

bool isFolder(const Text& path) {
  std::error_code ec;
  return fs::is_directory(pathFromText(path), ec);
}

}  // namespace

FileDialogBackend::~FileDialogBackend() = default;

// Reads pairs of null-separated fields, a description and then a semicolon list of patterns, and
// stops at the end of the text or at an empty field. For "Drawings", null, "*.dxf; *.dwg", null,
// null this gives one entry with patterns "*.dxf" and "*.dwg". Empty patterns left by doubled or
// trailing semicolons are dropped.
std::vector<FileFilterEntry> parseFileFilter(const Text& filter) {
  std::vector<FileFilterEntry> entries;
  std::size_t at = 0;
  while (at < filter.size() && filter[at] != u'\0') {
    std::size_t end = filter.find(u'\0', at);
    if (end == Text::npos) end = filter.size();
    FileFilterEntry entry{filter.substr(at, end - at), {}};
    at = end + 1;
    // A description without its pattern list ends the filter.
    if (at >= filter.size()) break;
    end = filter.find(u'\0', at);
    if (end == Text::npos) end = filter.size();
    for (Text& pattern : splitText(filter.substr(at, end - at), u";")) {
      Text trimmed = trimSpaces(pattern);
      if (!trimmed.empty()) entry.patterns.push_back(std::move(trimmed));
    }
    entries.push_back(std::move(entry));
    at = end + 1;
  }
  return entries;
}

// One path gives the path and a null. Several give the folder, then each name relative to it, each
// ending in a null, then one extra null. So "/d/a.dxf" and "/d/b.dxf" give "/d", "a.dxf" and
// "b.dxf", each null-ended, and a final null. An empty list, or paths in different folders, give
// no result.
std::optional<Text> fileDialogResult(const std::vector<Text>& paths) {
  if (paths.empty()) return std::nullopt;
  if (paths.size() == 1) return paths.front() + u'\0';
  Text folder = folderOf(paths.front());
  Text result = folder + u'\0';
  for (const Text& path : paths) {
    if (folderOf(path) != folder) return std::nullopt;
    // In the root, names start right after the single slash; elsewhere they start after the folder
    // and its slash.
    result += path.substr(folder == u"/" ? 1 : folder.size() + 1) + u'\0';
  }
  return result + u'\0';
}

// A field that does not start with a quote is one trimmed name. Otherwise each quoted run is a
// name, text between runs is skipped, and an unclosed last quote runs to the end. For "\"a.dxf\"
// \"b.dxf\"", a.dxf ends at index 6, the search resumes at 7, and b.dxf follows. Empty quotes add
// nothing.
std::vector<Text> splitNameField(const Text& field) {
  Text trimmed = trimSpaces(field);
  if (trimmed.empty()) return {};
  if (trimmed.front() != u'"') return {trimmed};
  std::vector<Text> names;
  std::size_t at = 0;
  while ((at = trimmed.find(u'"', at)) != Text::npos) {
    std::size_t end = trimmed.find(u'"', at + 1);
    if (end == Text::npos) end = trimmed.size();
    if (end > at + 1) names.push_back(trimmed.substr(at + 1, end - at - 1));
    at = end + 1;
    if (at >= trimmed.size()) break;
  }
  return names;
}

// Absolute names come back unchanged. Others are joined to the initial folder, or to the working
// folder when none is given, and then normalised, so "../x.dxf" from "/d/e" gives "/d/x.dxf".
Text resolveChosenName(const Text& name, const Text& initialDir) {
  if (!name.empty() && name.front() == u'/') return name;
  std::error_code ec;
  fs::path base = initialDir.empty() ? fs::current_path(ec) : pathFromText(initialDir);
  return fromUtf8((base / pathFromText(name)).lexically_normal().string());
}

// Returns the message for the first rule the choice breaks, or an empty text when it keeps them
// all. Too many paths without multi-select is checked first; then, path by path, a missing file
// and then a missing folder.
Text refuseChoice(const FileDialogRequest& request, const std::vector<Text>& paths) {
  if (paths.size() > 1 && !(request.flags & ofn::kAllowMultiSelect)) return u"只能选择一个文件。";
  for (const Text& path : paths) {
    if ((request.flags & ofn::kFileMustExist) && !isFile(path))
      return path + u"\n文件不存在。请检查文件名是否正确。";
    if ((request.flags & ofn::kPathMustExist) && !isFolder(folderOf(path)))
      return path + u"\n路径不存在。请检查路径是否正确。";
  }
  return {};
}

// Writes the title and the filter descriptions to standard error, and reads one line from standard
// input as the name field. End of input, a field with no names, or a refused choice give no
// result; a refusal is printed before returning.
std::optional<std::vector<Text>> TerminalFileDialog::choose(const FileDialogRequest& request) {
  std::cerr << toUtf8(request.title.empty() ? Text(u"打开") : request.title) << '\n';
  for (const FileFilterEntry& entry : parseFileFilter(request.filter))
    std::cerr << "  " << toUtf8(entry.description) << '\n';
  bool several = request.flags & ofn::kAllowMultiSelect;
  std::cerr << (several ? "文件名（多个文件各用双引号括起）：" : "文件名：") << std::flush;
  // Answers from a pipe or a file are taken as typed ones; the line is shown after the prompt,
  // so that the messages read as the dialog went.
  std::string line;
  bool answered = static_cast<bool>(std::getline(std::cin, line));
  if (!::isatty(STDIN_FILENO)) std::cerr << line << '\n';
  if (!answered) return std::nullopt;
  std::vector<Text> paths;
  for (const Text& name : splitNameField(fromAnsi(line)))
    paths.push_back(resolveChosenName(name, request.initialDir));
  if (paths.empty()) return std::nullopt;
  if (Text refusal = refuseChoice(request, paths); !refusal.empty()) {
    std::cerr << toUtf8(refusal) << '\n';
    return std::nullopt;
  }
  return paths;
}

// Records every request, then replies with the queued answers in order. An exhausted queue or an
// empty answer behaves as a cancel.
std::optional<std::vector<Text>> ScriptedFileDialog::choose(const FileDialogRequest& request) {
  requests_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  std::vector<Text> answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.empty()) return std::nullopt;
  return answer;
}

// A null backend is replaced by a new terminal backend on the next showFileDialog.
void setFileDialogBackend(std::shared_ptr<FileDialogBackend> backend) {
  std::lock_guard lock(backendLock);
  currentBackend = std::move(backend);
}

// Returns true only when the backend chose paths that fileDialogResult can pack; on false,
// request.file is left untouched.
bool showFileDialog(FileDialogRequest& request) {
  std::shared_ptr<FileDialogBackend> backend;
  {
    std::lock_guard lock(backendLock);
    // The default is made lazily under the lock and kept for later calls.
    if (!currentBackend) currentBackend = std::make_shared<TerminalFileDialog>();
    backend = currentBackend;
  }
  // Runs outside the lock, so a backend may itself call setFileDialogBackend or showFileDialog
  // without deadlock.
  std::optional<std::vector<Text>> chosen = backend->choose(request);
  if (!chosen) return false;
  std::optional<Text> result = fileDialogResult(*chosen);
  if (!result) return false;
  // The system's dialog fails a choice longer than the caller's buffer; a long selection of
  // drawings is a normal thing to make, so the buffer grows to take it instead.
  if (result->size() > request.file.size()) request.file.resize(result->size());
  // Only the first result->size() units are overwritten; any text past them in a longer buffer
  // stays as it was.
  request.file.replace(0, result->size(), *result);
  return true;
}

}  // namespace vel
