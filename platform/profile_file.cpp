/*
 * Reads and writes name=value settings in sectioned profile files, keeping every untouched line
 * byte for byte. A file is loaded whole and each line parsed as a section header, a key or other
 * text; findKey then locates a key in the first matching section, ignoring case. Reads give the
 * key's value or a default, with strings cut to the buffer's byte size and integers read as
 * decimal or hex. A write edits or inserts one raw line and saves the file atomically in its own
 * newline style.
 */
#include "vel/platform/profile_file.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

bool isProfileSpace(char16_t c) {
  // The end-of-file mark Ctrl-Z (0x1A) counts as space, so a trailing one never becomes part of a
  // name or value.
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\x1a';
}

std::u16string_view trimmed(std::u16string_view s) {
  while (!s.empty() && isProfileSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isProfileSpace(s.back())) s.remove_suffix(1);
  return s;
}

// One line of the file as the profile service sees it. The raw text is kept so that writing
// gives back every line it does not change exactly as it was.
struct ProfileLine {
  enum class Kind { Other, Section, Key };
  Kind kind = Kind::Other;
  Text name;   // section or key, trimmed
  Text value;  // key only: trimmed, quotes removed
  std::string raw;
};

ProfileLine parseLine(std::string raw) {
  ProfileLine line;
  line.raw = std::move(raw);
  Text text = fromAnsi(line.raw);
  std::u16string_view s = trimmed(text);
  if (s.empty() || s.front() == u';') return line;
  if (s.front() == u'[') {
    std::size_t close = s.find(u']');
    line.kind = ProfileLine::Kind::Section;
    // A header without a closing bracket takes the rest of the line as its name: "[Main" names
    // Main.
    line.name = Text(trimmed(s.substr(1, close == s.npos ? s.npos : close - 1)));
    return line;
  }
  std::size_t eq = s.find(u'=');
  line.kind = ProfileLine::Kind::Key;
  line.name = Text(trimmed(s.substr(0, eq)));
  if (eq != s.npos) {
    std::u16string_view v = trimmed(s.substr(eq + 1));
    // Matching quotes of either kind are removed once, so a value written as "x y" in double
    // quotes reads as x y; a value opened with one kind and closed with the other keeps both.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    line.value = Text(v);
  }
  return line;
}

struct ProfileText {
  std::vector<ProfileLine> lines;
  std::string newline = "\r\n";
  bool endsWithNewline = true;
};

ProfileText parseProfile(std::string_view bytes) {
  ProfileText profile;
  // CR LF is assumed unless the file has line feeds and no CR LF anywhere; an empty file stays CR
  // LF.
  if (bytes.find('\n') != bytes.npos && bytes.find("\r\n") == bytes.npos) profile.newline = "\n";
  profile.endsWithNewline = bytes.empty() || bytes.back() == '\n';
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view raw = bytes.substr(0, end);
    bytes.remove_prefix(end == bytes.npos ? bytes.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    profile.lines.push_back(parseLine(std::string(raw)));
  }
  return profile;
}

std::optional<ProfileText> loadProfile(const std::filesystem::path& path) {
  try {
    return parseProfile(readWholeFile(path));
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// Index of the key's line within the first section of that name, if any.
std::optional<std::size_t> findKey(const ProfileText& profile, const Text& section,
                                   const Text& key) {
  bool inSection = false;
  for (std::size_t i = 0; i < profile.lines.size(); ++i) {
    const ProfileLine& line = profile.lines[i];
    if (line.kind == ProfileLine::Kind::Section) {
      // Reaching the next header after the matching section ends the search: a later section of
      // the same name is never looked at.
      if (inSection) return std::nullopt;
      inSection = equalsIgnoreCase(line.name, section);
    } else if (inSection && line.kind == ProfileLine::Kind::Key &&
               equalsIgnoreCase(line.name, key)) {
      return i;
    }
  }
  return std::nullopt;
}

// The longest run of whole characters whose ANSI form fits in `bytes` bytes: a double-byte
// character is never split into a stray lead byte.
Text cutToBytes(const Text& value, std::size_t bytes) {
  std::size_t used = 0, end = 0;
  while (end < value.size()) {
    std::size_t next = end + 1;
    // A high surrogate takes its low partner with it, so each step measures one whole character.
    if (next < value.size() && value[end] >= 0xD800 && value[end] < 0xDC00) ++next;
    std::size_t width = toAnsi(std::u16string_view(value).substr(end, next - end)).size();
    if (used + width > bytes) break;
    used += width;
    end = next;
  }
  return value.substr(0, end);
}

std::filesystem::path windowsFolder() {
  if (const char* dir = std::getenv("VELORA_WINDOWS_DIR"); dir && *dir) return dir;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
    return std::filesystem::path(config) / "velora";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/tmp") / ".config" / "velora";
}

std::optional<Text> readValue(const Text& file, const Text& section, const Text& key) {
  std::optional<ProfileText> profile = loadProfile(profilePath(file));
  if (!profile) return std::nullopt;
  std::optional<std::size_t> at = findKey(*profile, section, key);
  if (!at) return std::nullopt;
  return profile->lines[*at].value;
}

}  // namespace

std::filesystem::path profilePath(const Text& file) {
  std::filesystem::path path = pathFromText(file);
  // A name without a slash lives in the settings folder, so "app.ini" becomes that folder's
  // app.ini; anything with a slash is used as given.
  if (file.find(u'/') == Text::npos) return windowsFolder() / path;
  return path;
}

Text readProfileString(const Text& file, const Text& section, const Text& key,
                       const Text& defaultValue, std::size_t bufferSize) {
  // A zero buffer holds not even the terminator, so nothing is returned; otherwise one byte is
  // kept for it, so a buffer of 4 takes at most 3 bytes.
  if (bufferSize == 0) return {};
  std::optional<Text> value = readValue(file, section, key);
  return cutToBytes(value ? *value : defaultValue, bufferSize - 1);
}

Long readProfileInt(const Text& file, const Text& section, const Text& key, Long defaultValue) {
  std::optional<Text> value = readValue(file, section, key);
  if (!value || value->empty()) return defaultValue;
  std::u16string_view s = trimmed(*value);
  bool negative = false;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  unsigned base = 10;
  // Hex needs at least one character after 0x: "0x1F" gives 31, while "0x" alone is read as
  // decimal, stops at the x and gives 0.
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::uint32_t result = 0;
  for (char16_t c : s) {
    unsigned digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      break;
    result = result * base + digit;  // wraps at 32 bits, as the service's conversion does
  }
  if (negative) result = 0u - result;
  return static_cast<Long>(result);
}

bool writeProfileString(const Text& file, const Text& section, const Text& key, const Text& value) {
  std::filesystem::path path = profilePath(file);
  ProfileText profile;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::optional<ProfileText> loaded = loadProfile(path);
    // An existing file that cannot be read is left alone rather than replaced by a fresh one.
    if (!loaded) return false;
    profile = std::move(*loaded);
  }
  if (std::optional<std::size_t> at = findKey(profile, section, key)) {
    ProfileLine& line = profile.lines[*at];
    // The key keeps its own spelling, but its old quotes and spacing go: "Name = 'x'" set to y
    // becomes Name=y.
    line.raw = toAnsi(line.name + u"=" + value);
  } else {
    // After the section's last line that is not blank, or a new section at the end.
    std::optional<std::size_t> insertAt;
    bool inSection = false;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
      const ProfileLine& line = profile.lines[i];
      if (line.kind == ProfileLine::Kind::Section) {
        if (inSection) break;
        inSection = equalsIgnoreCase(line.name, section);
        if (inSection) insertAt = i + 1;
      } else if (inSection && !trimmed(fromAnsi(line.raw)).empty()) {
        insertAt = i + 1;
      }
    }
    ProfileLine keyLine;
    keyLine.raw = toAnsi(key + u"=" + value);
    if (insertAt) {
      profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(*insertAt),
                           std::move(keyLine));
    } else {
      ProfileLine sectionLine;
      sectionLine.raw = toAnsi(u"[" + section + u"]");
      profile.lines.push_back(std::move(sectionLine));
      profile.lines.push_back(std::move(keyLine));
      // The line that was last before the new section gets its newline from the join anyway; this
      // also ends the new key's line with one.
      profile.endsWithNewline = true;
    }
  }
  std::string bytes;
  for (std::size_t i = 0; i < profile.lines.size(); ++i) {
    bytes += profile.lines[i].raw;
    // Every line but the last gets the file's newline; the last gets one only if the file ended
    // with one.
    if (i + 1 < profile.lines.size() || profile.endsWithNewline) bytes += profile.newline;
  }
  try {
    writeFileAtomically(path, bytes);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace vel
