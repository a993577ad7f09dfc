// Where the main program keeps its plot schemes: "Date/PlotSet.xml" below its own folder, as
// the product always has, shipped with it. An installation shared by several users may not be
// writable by them: then each user's changes go to a copy of their own, which is read first from
// then on. --schemes names another file.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "vel/plot_types.h"

namespace vel::app {

std::filesystem::path shippedSchemeFile();

// $XDG_CONFIG_HOME/velora/PlotSet.xml, or ~/.config/velora/PlotSet.xml when it is not set.
std::filesystem::path userSchemeFile();

// The file read when no --schemes is given: the user's copy once there is one, else the shipped
// file.
std::string defaultSchemeFile();

// Reads the schemes of `schemeFile` (the default file when empty). False, after saying so on
// `err`, when none could be read: the file is missing, broken or holds no scheme.
bool readSchemes(const std::string& schemeFile, VArray<PlotScheme>& schemes, std::ostream& err);

}  // namespace vel::app
