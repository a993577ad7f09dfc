// The scheme file's text, without any file access: the exact bytes a scheme list is saved as,
// and the schemes a file's bytes hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/plot_types.h"

namespace vel::core {

// UTF-8 bytes without declaration: "<Root>", CR LF, per scheme four spaces, "<Values>", CR LF,
// eleven fields in file order each with eight spaces and CR LF, "</Values>" with no line break;
// then "</Root>" and CR LF.
std::string formatSchemeFile(const std::vector<PlotScheme>& schemes);

// Paper sizes as the runtime prints a Double: at most 15 significant digits, no trailing zeros.
std::string formatSchemeNumber(double value);

// The text contents of the children of each accepted node, by position (at most eleven), in
// document order; nullopt when the bytes hold no root element (empty, not well-formed). A node
// counts when its first two children are the elements ProjectName and PrinterName. A leading
// byte-order mark is accepted.
using SchemeNode = std::vector<std::string>;
std::optional<std::vector<SchemeNode>> readSchemeNodes(std::string_view bytes);

// Fills the record's fields from a node's child texts by position, in file order. A missing child
// or a text that does not convert leaves that field as it was.
void fillScheme(PlotScheme& scheme, const SchemeNode& node);

}  // namespace vel::core
