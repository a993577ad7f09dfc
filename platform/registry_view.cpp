/*
 * Parses registry-file text into an in-memory set of keys, each holding its string values, and
 * matches key paths and value names without regard to case. fromText splits the text into lines
 * and feeds each to readLine, which remembers the key opened by the last bracketed header and
 * stores quoted string values under it. Other value kinds, comments and lines before any header
 * are skipped. Keys keep the spelling and order of their first appearance, and subkeys uses both
 * to report names as written. Every lookup folds its arguments the same way before searching.
 */
#include "vel/platform/registry_view.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel {

// Only key() adds entries, so keys and order always hold the same folded paths, each once.
struct RegistryView::State {
  struct Key {
    Text path;
    std::map<Text, Text> values;  // folded name -> text
  };
  std::vector<Text> order;   // folded paths, as first named
  std::map<Text, Key> keys;  // folded path -> key

  // Returns the key for path, creating it on first use; a later "SOFTWARE\Wine" finds an existing
  // "Software\Wine" and leaves its first spelling, since try_emplace inserts nothing when the
  // folded path is present.
  Key& key(const Text& path) {
    Text folded = foldCase(path);
    auto [it, added] = keys.try_emplace(folded, Key{path, {}});
    if (added) order.push_back(folded);
    return it->second;
  }
};

namespace {

// Wine writes "\\" for "\" in key paths and escapes in strings: \\ \" \n \r \t \0 and \xHHHH.
Text unescape(std::string_view s) {
  std::string utf8;
  Text out;
  auto flush = [&] {
    out += fromUtf8(utf8);
    utf8.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash as the last character has nothing to escape and is kept as written.
    if (s[i] != '\\' || i + 1 == s.size()) {
      utf8 += s[i];
      continue;
    }
    char c = s[++i];
    // Reads up to four hex digits; the unit is appended directly rather than as UTF-8, so pending
    // bytes are flushed first to keep their order.
    if (c == 'x') {
      unsigned value = 0;
      std::size_t digits = 0;
      while (digits < 4 && i + 1 < s.size() &&
             std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
        value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, s[++i]), nullptr, 16));
        ++digits;
      }
      flush();
      out += static_cast<char16_t>(value);
      continue;
    }
    switch (c) {
      case 'n':
        utf8 += '\n';
        break;
      case 'r':
        utf8 += '\r';
        break;
      case 't':
        utf8 += '\t';
        break;
      case '0':
        utf8 += '\0';
        break;
      // Any other escaped character stands for itself, which covers an escaped backslash and an
      // escaped quote.
      default:
        utf8 += c;
        break;
    }
  }
  flush();
  return out;
}

// The end of a quoted string that starts after position `from` (the opening quote), or npos.
std::size_t closingQuote(std::string_view s, std::size_t from) {
  // A backslash skips the character after it, so an escaped quote does not end the string.
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

void readLine(RegistryView::State& state, RegistryView::State::Key*& current,
              std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return;
  if (line[0] == '[') {
    std::size_t end = line.rfind(']');
    // A header with no closing bracket clears current, so values are dropped until the next valid
    // header.
    current =
        end == std::string_view::npos ? nullptr : &state.key(unescape(line.substr(1, end - 1)));
    return;
  }
  if (!current) return;
  Text name;
  std::size_t at = 0;
  // "@" names the key's default value, which is stored under the empty name.
  if (line[0] == '@') {
    at = 1;
  } else if (line[0] == '"') {
    std::size_t end = closingQuote(line, 1);
    if (end == std::string_view::npos) return;
    name = unescape(line.substr(1, end - 1));
    at = end + 1;
  } else {
    return;  // comments, #time=, options
  }
  if (at >= line.size() || line[at] != '=') return;
  std::string_view value = line.substr(at + 1);
  // Removing the type tag lets tagged strings parse like plain quoted ones.
  if (value.starts_with("str(2):") || value.starts_with("str(1):")) value.remove_prefix(7);
  if (value.empty() || value[0] != '"') return;  // dwords, hex: not text
  std::size_t end = closingQuote(value, 1);
  if (end == std::string_view::npos) return;
  // A name repeated within one key overwrites, so the last line wins.
  current->values[foldCase(name)] = unescape(value.substr(1, end - 1));
}

}  // namespace

RegistryView::RegistryView() : state_(std::make_unique<State>()) {}
RegistryView::~RegistryView() = default;
RegistryView::RegistryView(RegistryView&&) noexcept = default;
RegistryView& RegistryView::operator=(RegistryView&&) noexcept = default;

RegistryView RegistryView::fromText(std::string_view text) {
  RegistryView view;
  State::Key* current = nullptr;
  std::size_t start = 0;
  // The "<=" reads the text after the last newline even when it is empty; a trailing newline
  // yields one empty line, which readLine ignores.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    readLine(*view.state_, current, text.substr(start, end - start));
    start = end + 1;
  }
  return view;
}

RegistryView RegistryView::fromFile(const std::filesystem::path& file) {
  // Read as every configuration file is: a FIFO or a device given for it is refused, not waited on.
  try {
    return fromText(readWholeFile(file));
  } catch (const Failure&) {
    return RegistryView();
  }
}

std::filesystem::path RegistryView::defaultFile() {
  // The explicit file wins, then the prefix's system.reg, then one under HOME; with HOME unset the
  // path is relative.
  if (const char* file = std::getenv("VELORA_REGISTRY"); file && *file) return file;
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
    return std::filesystem::path(prefix) / "system.reg";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".wine" / "system.reg";
}

bool RegistryView::hasKey(const Text& key) const {
  Text folded = foldCase(key);
  if (state_->keys.count(folded)) return true;
  // A key also counts when only deeper keys were named: with just "Software\Wine\Fonts" present,
  // hasKey("software") matches the prefix "software\".
  Text prefix = folded + u"\\";
  for (const Text& path : state_->order)
    if (path.starts_with(prefix)) return true;
  return false;
}

// Returns immediate children once each, in first-named order, with their original spelling: from
// "Software\Wine", "software\wine\Fonts" and "Software\Abc", subkeys("SOFTWARE") gives "Wine",
// "Abc".
std::vector<Text> RegistryView::subkeys(const Text& key) const {
  Text prefix = foldCase(key) + u"\\";
  std::vector<Text> names;
  std::vector<Text> seen;
  for (const Text& folded : state_->order) {
    if (!folded.starts_with(prefix)) continue;
    std::size_t end = folded.find(u'\\', prefix.size());
    Text foldedName = folded.substr(prefix.size(), end - prefix.size());
    if (std::find(seen.begin(), seen.end(), foldedName) != seen.end()) continue;
    seen.push_back(foldedName);
    const Text& original = state_->keys.at(folded).path;
    names.push_back(
        original.substr(prefix.size(), end == Text::npos ? Text::npos : end - prefix.size()));
  }
  return names;
}

// Looks only at the exact key; values of deeper keys are not searched.
std::optional<Text> RegistryView::stringValue(const Text& key, const Text& name) const {
  auto k = state_->keys.find(foldCase(key));
  if (k == state_->keys.end()) return std::nullopt;
  auto v = k->second.values.find(foldCase(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second;
}

// Creates the key when absent, adding it to the order as well.
void RegistryView::setStringValue(const Text& key, const Text& name, const Text& value) {
  state_->key(key).values[foldCase(name)] = value;
}

}  // namespace vel
