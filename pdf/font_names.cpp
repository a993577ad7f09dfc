#include "pdf/font_names.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace vel::pdf {
namespace {

constexpr std::string_view kKey = "/FontName /";
constexpr std::string_view kDef = " def";

bool isNameChar(char c) {
  // PostScript delimiters and white space end a name.
  static constexpr std::string_view kStops = "()<>[]{}/% \t\r\n\f";
  return c != '\0' && kStops.find(c) == std::string_view::npos;
}

struct NameAt {
  std::size_t offset;
  std::string_view name;
};

// The name a line defines, when the line is exactly "/FontName /Name def" (leading blanks and
// trailing blanks or CR allowed).
std::optional<NameAt> fontNameOf(std::string_view text, std::size_t lineStart,
                                 std::size_t lineEnd) {
  std::size_t p = lineStart;
  while (p < lineEnd && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (text.substr(p, kKey.size()) != kKey) return std::nullopt;
  std::size_t nameStart = p + kKey.size();
  std::size_t nameEnd = nameStart;
  while (nameEnd < lineEnd && isNameChar(text[nameEnd])) ++nameEnd;
  if (nameEnd == nameStart || text.substr(nameEnd, kDef.size()) != kDef) return std::nullopt;
  for (std::size_t q = nameEnd + kDef.size(); q < lineEnd; ++q)
    if (text[q] != ' ' && text[q] != '\t' && text[q] != '\r') return std::nullopt;
  return NameAt{nameStart, text.substr(nameStart, nameEnd - nameStart)};
}

std::vector<NameAt> fontNameLines(std::string_view text) {
  std::vector<NameAt> found;
  std::size_t scannedTo = 0;
  for (std::size_t hit = text.find(kKey); hit != std::string_view::npos;
       hit = text.find(kKey, hit + kKey.size())) {
    if (hit < scannedTo) continue;  // further on a line already looked at
    std::size_t lineStart = text.rfind('\n', hit);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    std::size_t lineEnd = text.find('\n', hit);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    scannedTo = lineEnd;
    if (auto at = fontNameOf(text, lineStart, lineEnd)) found.push_back(*at);
  }
  return found;
}

}  // namespace

std::optional<std::string> withUniqueFontNames(std::string_view postscript) {
  std::vector<NameAt> lines = fontNameLines(postscript);
  std::set<std::string, std::less<>> used;
  for (const NameAt& at : lines) used.emplace(at.name);

  std::set<std::string_view> seen;
  std::string out;
  std::size_t copied = 0;
  for (const NameAt& at : lines) {
    if (seen.insert(at.name).second) continue;
    std::string fresh;
    for (int k = 1;; ++k) {
      fresh = std::string(at.name) + "_" + std::to_string(k);
      if (used.insert(fresh).second) break;
    }
    out.append(postscript, copied, at.offset - copied);
    out += fresh;
    copied = at.offset + at.name.size();
  }
  if (copied == 0) return std::nullopt;
  out.append(postscript, copied);
  return out;
}

}  // namespace vel::pdf
