#include "vel/platform/desktop_shortcut.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {

namespace {

std::string commandOutputLine(const char* command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command, "r"), ::pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A value of a desktop entry's string keys escapes backslashes and line breaks.
std::string entryValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// An Exec argument in double quotes escapes ", `, $ and \ (then the value's own escaping).
std::string execArgument(const std::string& s) {
  std::string quoted = "\"";
  for (char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return entryValue(quoted + "\"");
}

}  // namespace

std::filesystem::path desktopFolder() {
  if (const char* dir = std::getenv("XDG_DESKTOP_DIR"); dir && *dir) return dir;
  std::string named = commandOutputLine("xdg-user-dir DESKTOP 2>/dev/null");
  if (!named.empty() && named.front() == '/') return named;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / "Desktop";
}

std::string desktopEntryText(const DesktopShortcut& s) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + entryValue(toUtf8(s.name)) + "\n";
  if (!s.comment.empty()) text += "Comment=" + entryValue(toUtf8(s.comment)) + "\n";
  text += "Exec=" + execArgument(s.target.string()) + "\n";
  text += "Path=" + entryValue(s.target.parent_path().string()) + "\n";
  text += "Icon=" + entryValue(s.icon.string()) + "\n";
  text += "Terminal=false\n";
  if (!s.categories.empty()) text += "Categories=" + entryValue(s.categories) + "\n";
  text += "X-Velora-Hotkey=" + entryValue(toUtf8(s.hotkey)) + "\n";
  return text;
}

std::filesystem::path createDesktopShortcut(const std::filesystem::path& folder,
                                            const DesktopShortcut& shortcut) {
  // A "/" in the name would put the launcher into another folder.
  std::string name = toUtf8(shortcut.name);
  std::replace(name.begin(), name.end(), '/', '_');
  std::filesystem::path file = folder / (name + ".desktop");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  writeFileAtomically(file, desktopEntryText(shortcut));
  if (::chmod(file.c_str(), 0755) != 0)
    throw Failure(75, u"路径/文件访问错误: " + fromUtf8(file.string()));
  return file;
}

}  // namespace vel
