#include "host/drawing/text_content.h"

namespace vel::host {

Text plainSingleLine(std::u16string_view s) {
  Text out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'%' || i + 2 >= s.size() || s[i + 1] != u'%') {
      out += s[i];
      continue;
    }
    char16_t c = s[i + 2];
    switch (c) {
      case u'c':
      case u'C':
        out += u'\u2300';
        i += 2;
        break;
      case u'd':
      case u'D':
        out += u'\u00B0';
        i += 2;
        break;
      case u'p':
      case u'P':
        out += u'\u00B1';
        i += 2;
        break;
      case u'%':
        out += u'%';
        i += 2;
        break;
      case u'u':
      case u'U':
      case u'o':
      case u'O':
        i += 2;
        break;
      default:
        if (c >= u'0' && c <= u'9') {
          int code = 0;
          size_t j = i + 2;
          for (; j < s.size() && j < i + 5 && s[j] >= u'0' && s[j] <= u'9'; ++j)
            code = code * 10 + (s[j] - u'0');
          out += static_cast<char16_t>(code);
          i = j - 1;
        } else {
          out += s[i];
        }
    }
  }
  return out;
}

std::vector<Text> plainMTextLines(std::u16string_view s) {
  std::vector<Text> lines(1);
  auto skipTo = [&](size_t i, char16_t end) {
    while (i < s.size() && s[i] != end) ++i;
    return i;  // at the terminator (or the end)
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'{' || c == u'}') continue;
    if (c == u'\n') {
      lines.emplace_back();
      continue;
    }
    if (c != u'\\' || i + 1 >= s.size()) {
      lines.back() += c;
      continue;
    }
    char16_t code = s[++i];
    switch (code) {
      case u'P':
        lines.emplace_back();
        break;
      case u'~':
        lines.back() += u' ';
        break;
      case u'\\':
      case u'{':
      case u'}':
        lines.back() += code;
        break;
      case u'L':
      case u'l':
      case u'O':
      case u'o':
      case u'K':
      case u'k':
        break;
      case u'S': {
        size_t end = skipTo(i + 1, u';');
        for (size_t k = i + 1; k < end; ++k) {
          char16_t t = s[k];
          lines.back() += (t == u'^' || t == u'#') ? u'/' : t;
        }
        i = end;
        break;
      }
      case u'f':
      case u'F':
      case u'H':
      case u'W':
      case u'A':
      case u'C':
      case u'c':
      case u'T':
      case u'Q':
      case u'p':
      case u'X':
        i = skipTo(i + 1, u';');
        break;
      default:
        lines.back() += code;
    }
  }
  std::vector<Text> out;
  for (auto& l : lines) out.push_back(plainSingleLine(l));
  return out;
}

}  // namespace vel::host
