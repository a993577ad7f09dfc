#include "host/input/script_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "vel/platform/text.h"

namespace vel::host {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Words split at blanks, where blanks beside a comma do not split: "1, 2" is one coordinate.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    if (!isSpace(line[i])) {
      current += line[i++];
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && isSpace(line[j])) ++j;
    bool joins = (!current.empty() && current.back() == ',') || (j < line.size() && line[j] == ',');
    if (!joins && !current.empty()) out.push_back(std::move(current)), current.clear();
    i = j;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::string lowerAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// from_chars takes no leading '+'; accept one, but not one before another sign.
bool signAllowed(std::string_view& s) {
  if (s.empty() || s.front() != '+') return !s.empty();
  s.remove_prefix(1);
  return !s.empty() && s.front() != '+' && s.front() != '-';
}

std::optional<double> number(std::string_view s) {
  if (!signAllowed(s)) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A whole number of any length: one beyond 64 bits is held at the nearest end of the range, so
// that the request refuses it by its size, as it refuses any number it cannot hold, instead of
// the line being taken for something other than a number.
std::optional<long long> integer(std::string_view s) {
  if (!signAllowed(s)) return std::nullopt;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range)
    return s.front() == '-' ? std::numeric_limits<long long>::min()
                            : std::numeric_limits<long long>::max();
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// X,Y or X,Y,Z; Z is 0 when left out.
std::optional<Point3> coordinate(std::string_view s) {
  Point3 p{};
  std::size_t count = 0;
  while (true) {
    std::size_t comma = s.find(',');
    if (count == 3) return std::nullopt;
    auto v = number(s.substr(0, comma));
    if (!v) return std::nullopt;
    p[count++] = *v;
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  if (count < 2) return std::nullopt;
  return p;
}

std::optional<Text> handle(std::string_view s) {
  if (s.empty() || s.size() > 16) return std::nullopt;
  Text out;
  for (char c : s) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (!hex) return std::nullopt;
    out += static_cast<char16_t>(c);
  }
  return out;
}

// CODE=VALUE of a selection's own filter: a code the host's filters know, a value that is not
// empty, and a whole number for the codes that test numbers.
std::optional<std::pair<Integer, Text>> filterPair(const std::string& word) {
  std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals + 1 == word.size()) return std::nullopt;
  auto code = integer(std::string_view(word).substr(0, equals));
  std::string value = word.substr(equals + 1);
  if (!code) return std::nullopt;
  switch (*code) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
    case 410:
      break;
    case 62:
    case 66:
    case 67: {
      auto n = integer(value);
      if (!n || *n < std::numeric_limits<Integer>::min() ||
          *n > std::numeric_limits<Integer>::max())
        return std::nullopt;
      break;
    }
    default:
      return std::nullopt;
  }
  return std::pair{static_cast<Integer>(*code), fromAnsi(value)};
}

std::optional<ScriptLine> selectLine(std::vector<std::string> w) {
  ScriptLine line;
  line.kind = ScriptLine::Kind::Select;
  auto& sel = line.selection;
  auto where = std::find_if(w.begin(), w.end(),
                            [](const std::string& word) { return lowerAscii(word) == "where"; });
  if (where != w.end()) {
    if (where + 1 == w.end()) return std::nullopt;
    for (auto it = where + 1; it != w.end(); ++it) {
      auto pair = filterPair(*it);
      if (!pair) return std::nullopt;
      sel.filter.push_back(std::move(*pair));
    }
    w.erase(where, w.end());
  }
  if (w.size() < 2) return std::nullopt;
  std::string mode = lowerAscii(w[1]);
  if (mode == "all" && w.size() == 2) {
    sel.kind = SelectionAnswer::Kind::All;
    return line;
  }
  if ((mode == "window" || mode == "crossing") && w.size() == 4) {
    auto c1 = coordinate(w[2]);
    auto c2 = coordinate(w[3]);
    if (!c1 || !c2) return std::nullopt;
    sel.kind = mode == "window" ? SelectionAnswer::Kind::Window : SelectionAnswer::Kind::Crossing;
    sel.corner1 = *c1;
    sel.corner2 = *c2;
    return line;
  }
  if (mode == "handles" && w.size() > 2) {
    sel.kind = SelectionAnswer::Kind::Handles;
    for (std::size_t i = 2; i < w.size(); ++i) {
      auto h = handle(w[i]);
      if (!h) return std::nullopt;
      sel.handles.push_back(std::move(*h));
    }
    return line;
  }
  return std::nullopt;
}

}  // namespace

bool isBlankOrComment(std::string_view line) {
  line = trim(line);
  return line.empty() || line.front() == '#';
}

std::optional<ScriptLine> parseScriptLine(std::string_view text) {
  auto w = words(trim(text));
  if (w.empty()) return std::nullopt;
  std::string keyword = lowerAscii(w[0]);
  ScriptLine line;
  if (keyword == "cancel" && w.size() == 1) {
    line.kind = ScriptLine::Kind::Cancel;
    return line;
  }
  if (keyword == "point" && w.size() == 2) {
    auto p = coordinate(w[1]);
    if (!p) return std::nullopt;
    line.kind = ScriptLine::Kind::Point;
    line.point = *p;
    return line;
  }
  if (keyword == "integer" && w.size() == 2) {
    auto n = integer(w[1]);
    if (!n) return std::nullopt;
    line.kind = ScriptLine::Kind::Integer;
    line.integer = *n;
    return line;
  }
  if (keyword == "pick" && w.size() == 2) {
    line.kind = ScriptLine::Kind::Pick;
    if (w[1].find(',') != std::string::npos) {
      auto p = coordinate(w[1]);
      if (!p) return std::nullopt;
      line.pick.kind = PickAnswer::Kind::Point;
      line.pick.point = *p;
    } else {
      auto h = handle(w[1]);
      if (!h) return std::nullopt;
      line.pick.kind = PickAnswer::Kind::Handle;
      line.pick.handle = std::move(*h);
    }
    return line;
  }
  if (keyword == "select") return selectLine(w);
  if (keyword == "typed" && w.size() >= 2) {
    line.kind = ScriptLine::Kind::Typed;
    std::string_view rest = trim(trim(text).substr(w[0].size()));
    line.typed = std::string(rest);
    return line;
  }
  return std::nullopt;
}

std::optional<long long> integerAnswer(const ScriptLine& line) {
  if (line.kind == ScriptLine::Kind::Integer) return line.integer;
  if (line.kind != ScriptLine::Kind::Typed) return std::nullopt;
  if (auto n = integer(line.typed)) return n;
  throw Failure(err::kTypeMismatch);
}

std::vector<ScriptLine> parseScript(std::string_view text, const Text& scriptName) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<ScriptLine> answers;
  long lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (isBlankOrComment(raw)) continue;
    auto line = parseScriptLine(raw);
    if (!line) {
      Text where = scriptName.empty() ? Text(u"输入脚本") : u"输入脚本 " + scriptName + u" ";
      throw Failure(err::kInvalidCall, where + u"第 " + fromUtf8(std::to_string(lineNumber)) +
                                           u" 行无法识别：" + fromUtf8(trim(raw)));
    }
    answers.push_back(std::move(*line));
  }
  return answers;
}

}  // namespace vel::host
