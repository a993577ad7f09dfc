#include "host/plot/postscript_fonts.h"

#include <fstream>
#include <sstream>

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

void giveFontsOwnNames(const std::filesystem::path& file) {
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  std::string renamed = uniquePostScriptFontNames(std::move(text));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(renamed.data(), static_cast<std::streamsize>(renamed.size()));
}

}  // namespace vel::host
