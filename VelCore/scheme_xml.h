// The scheme file's XML as its reader and its in-place writer both see it, so that the writer
// edits exactly the nodes and children the reader took the schemes from.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "vel/plot_types.h"

namespace vel::core {

inline constexpr std::size_t kSchemeFieldCount = 11;

// The element names in file order, the order in which reading fills fields by position.
extern const char* const kSchemeFieldNames[kSchemeFieldCount];

// A record's fields as the file writes them (UTF-8), in file order.
std::vector<std::string> schemeFieldTexts(const PlotScheme& scheme);

// The children that reading counts by position: elements, and text that is not white space
// alone. The reader never kept white space between elements, comments or processing
// instructions, so a document parsed with them holds the same positions.
std::vector<pugi::xml_node> positionalChildren(pugi::xml_node node);

// A root child is a scheme when its first two positional children are the elements ProjectName
// and PrinterName, letter case counting.
bool isSchemeNode(const std::vector<pugi::xml_node>& children);

}  // namespace vel::core
