#include "host/plot/postscript_fonts.h"

#include <cstdio>
#include <utility>

namespace vel::host {

std::string uniquePostScriptFontNames(std::string ps) {
  static constexpr std::string_view kKey = "\n/FontName /";
  std::string out;
  out.reserve(ps.size() + 64);
  std::size_t pos = 0;
  int n = 0;
  while (true) {
    std::size_t at = ps.find(kKey, pos);
    if (at == std::string::npos) break;
    std::size_t nameStart = at + kKey.size();
    std::size_t lineEnd = ps.find('\n', nameStart);
    if (lineEnd == std::string::npos) lineEnd = ps.size();
    std::string_view line(ps.data() + nameStart, lineEnd - nameStart);
    std::size_t space = line.find(' ');
    out.append(ps, pos, nameStart - pos);
    if (space != std::string_view::npos && line.substr(space) == " def") {
      out.append(line.substr(0, space));
      out += "_" + std::to_string(++n);
      out.append(line.substr(space));
    } else {
      out.append(line);
    }
    pos = lineEnd;
  }
  out.append(ps, pos, std::string::npos);
  return out;
}

std::string exactPostScriptPageSize(std::string ps, double widthPt, double heightPt) {
  static constexpr std::string_view kCall = " cairo_set_page_size\n";
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.4f %.4f", widthPt, heightPt);
  std::string out;
  out.reserve(ps.size() + 64);
  std::size_t pos = 0;
  while (true) {
    std::size_t at = ps.find(kCall, pos);
    if (at == std::string::npos) break;
    // The two numbers between the line's start and the call are replaced; a line of another
    // shape (the procedure's own definition) is kept.
    std::size_t lineStart = ps.rfind('\n', at);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    std::string_view numbers(ps.data() + lineStart, at - lineStart);
    bool plain = numbers.find_first_not_of("0123456789. ") == std::string_view::npos &&
                 numbers.find(' ') != std::string_view::npos;
    out.append(ps, pos, lineStart - pos);
    if (plain)
      out += exact;
    else
      out.append(numbers);
    out.append(kCall);
    pos = at + kCall.size();
  }
  out.append(ps, pos, std::string::npos);
  return out;
}

std::string finishPostScriptPlot(std::string postscript, double widthPt, double heightPt) {
  return exactPostScriptPageSize(uniquePostScriptFontNames(std::move(postscript)), widthPt,
                                 heightPt);
}

}  // namespace vel::host
