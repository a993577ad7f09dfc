#include "host/dxf/file_start.h"

#include <array>
#include <utility>

namespace vel::dxf {
namespace {

constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
constexpr std::size_t kShownBytes = 16;
constexpr char kHex[] = "0123456789abcdef";

// The releases that write each DWG format; a format is kept for several releases, and the
// first of them names it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kDwgReleases{{
    {"AC1002", "R2.5"},
    {"AC1003", "R2.6"},
    {"AC1004", "R9"},
    {"AC1006", "R10"},
    {"AC1009", "R11/R12"},
    {"AC1012", "R13"},
    {"AC1014", "R14"},
    {"AC1015", "R2000"},
    {"AC1018", "R2004"},
    {"AC1021", "R2007"},
    {"AC1024", "R2010"},
    {"AC1027", "R2013"},
    {"AC1032", "R2018"},
}};

std::string shownBytes(std::string_view head) {
  std::string shown;
  for (unsigned char c : head.substr(0, kShownBytes)) {
    if (c == '\n')
      shown += "\\n";
    else if (c == '\r')
      shown += "\\r";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\\' || c == '"')
      shown += {'\\', static_cast<char>(c)};
    else if (c >= 0x20 && c < 0x7f)
      shown += static_cast<char>(c);
    else
      shown += {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
  }
  return shown;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// A group code line as the tag reader takes it: blanks, a sign, one to six digits, blanks.
bool startsWithGroupCode(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  std::size_t end = head.find('\n');
  // A first line longer than the bytes given is no group code line.
  if (end == std::string_view::npos) return false;
  std::string_view line = head.substr(0, end);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && isSpace(line.back())) line.remove_suffix(1);
  if (line.starts_with('-') || line.starts_with('+')) line.remove_prefix(1);
  if (line.empty() || line.size() > 6) return false;
  for (char c : line)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

FileStart classifyFileStart(std::string_view head) {
  FileStart start;
  start.shown = shownBytes(head);
  if (head.empty()) return start;
  if (head.starts_with(kBinarySentinel)) {
    start.kind = FileStartKind::kBinaryDxf;
  } else if (head.starts_with("AC10") || head.starts_with("AC1.") || head.starts_with("AC2.")) {
    start.kind = FileStartKind::kDwg;
    start.magic = std::string(head.substr(0, 6));
    for (const auto& [magic, release] : kDwgReleases)
      if (start.magic == magic) start.release = release;
  } else if (startsWithGroupCode(head)) {
    start.kind = FileStartKind::kTextDxf;
  } else {
    start.kind = FileStartKind::kNotADrawing;
  }
  return start;
}

}  // namespace vel::dxf
