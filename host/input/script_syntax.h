// The line syntax shared by input scripts and the terminal: one answer per line, read without
// touching any stream so that it is tested on plain text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/host_input.h"

namespace vel::host {

struct ScriptLine {
  enum class Kind { Point, Integer, Cancel, Pick, Select, Typed };
  Kind kind = Kind::Cancel;
  Point3 point{};             // Point
  long long integer = 0;      // Integer
  PickAnswer pick;            // Pick
  SelectionAnswer selection;  // Select
  std::string typed;          // Typed: the words after the keyword, as the user typed them
};

// The number a line answers to an integer request: an Integer line's number, a Typed line's text
// when it is a whole number; Failure 13 "类型不匹配" for typed text that is not one, as the host
// reports an answer of the wrong type. Nothing for a line of another kind.
std::optional<long long> integerAnswer(const ScriptLine& line);

// Blank lines and '#' comments carry no answer.
bool isBlankOrComment(std::string_view line);

// One answer line; nullopt when it is malformed. Keywords ignore ASCII case, numbers take '.' as
// the decimal point whatever the locale, handles are hexadecimal (kept in upper case).
std::optional<ScriptLine> parseScriptLine(std::string_view line);

// Every answer of a script in order; Failure 5 naming the first malformed line's number (and the
// script's name when it has one).
std::vector<ScriptLine> parseScript(std::string_view text, const Text& scriptName = {});

}  // namespace vel::host
