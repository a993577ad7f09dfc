// Texts of the forms and message boxes break lines at a carriage return alone (or CR LF); FLTK
// breaks them at a line feed.
#pragma once

#include <string>

namespace vel::fltk_text {

inline std::string lineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

}  // namespace vel::fltk_text
