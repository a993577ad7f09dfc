// Letter case of the ASCII letters alone. Names in drawings, device files and plot style tables
// are bytes of UTF-8 or of another code page: std::tolower on a byte of 0x80 and above depends on
// the C locale and may change half of a character (and is undefined for a negative plain char).
// These leave every byte but A-Z and a-z as it is. Text as users read it (UTF-16) is compared with
// the full case folding of text.h instead.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vel::ascii {

constexpr char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string toLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}
inline std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}
constexpr bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace vel::ascii
