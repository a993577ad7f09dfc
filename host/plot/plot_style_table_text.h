// The text inside a plot style table file: `key=value` lines and `name{ ... }` blocks, nested, one
// item per line and indented one space per level. A string value starts with `"` and runs to the
// end of its line without a closing quote. This layer knows no keys; the table model maps them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

struct PlotStyleTextNode {
  std::string key;
  std::string value;  // as written after '=', the leading '"' of a string included
  bool isBlock = false;
  std::vector<PlotStyleTextNode> children;  // a block's items
  std::uint32_t line = 0;                   // where it was read (1-based), for messages
};

// The failure for a table that cannot be read: the host's "invalid input" number and a description
// naming the file and, when not 0, the line of the inflated text.
[[noreturn]] void failPlotStyleTable(std::string_view fileName, std::uint32_t line,
                                     std::u16string_view what);

// The items of a table's text (UTF-8, the trailing NUL already gone). Refuses lines that are
// neither an item nor a block's end, unbalanced braces and nesting deeper than a table ever has.
std::vector<PlotStyleTextNode> parsePlotStyleText(std::string_view text, std::string_view fileName);

// Appends the items as the format writes them, LF line ends.
void writePlotStyleText(std::string& out, const std::vector<PlotStyleTextNode>& nodes,
                        int depth = 0);

// The text of a string value: the leading '"' dropped. Values written without one are taken whole.
std::string_view stringValue(std::string_view value) noexcept;

}  // namespace vel::host
