// Between a plot style table's text items and its model: which keys mean what, and how the
// numbers are written so that the table's own editor and other readers take them.
#pragma once

#include <string>
#include <string_view>

#include "host/plot/plot_style_table.h"

namespace vel::host {

// The model of a table's text (UTF-8, without the trailing NUL). aci_table_available decides
// whether the table is colour-dependent; headerSaysCtb counts only when the text does not say.
PlotStyleTable tableFromText(std::string_view text, std::string_view fileName, bool headerSaysCtb);

// The table's text, UTF-8, LF line ends, without the trailing NUL.
std::string tableToText(const PlotStyleTable& table);

}  // namespace vel::host
