// Where the main program keeps its plot schemes: "Date/PlotSet.xml" below its own folder, as
// the product always has; --schemes names another file.
#pragma once

#include <string>

namespace vel::app {

std::string defaultSchemeFile();

}  // namespace vel::app
