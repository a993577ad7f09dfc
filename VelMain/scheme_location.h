// Where the main program keeps its plot schemes: "Date/PlotSet.xml" below its own folder, as
// the product always has; --schemes names another file.
#pragma once

#include <iosfwd>
#include <string>

#include "vel/plot_types.h"

namespace vel::app {

std::string defaultSchemeFile();

// Reads the schemes of `schemeFile` (the default file when empty). False, after saying so on
// `err`, when none could be read: the file is missing, broken or holds no scheme.
bool readSchemes(const std::string& schemeFile, VArray<PlotScheme>& schemes, std::ostream& err);

}  // namespace vel::app
