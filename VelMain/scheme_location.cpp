#include "VelMain/scheme_location.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <ostream>

#include "vel/platform/library_location.h"
#include "vel/velcore.h"

namespace vel::app {

std::string defaultSchemeFile() {
  return (folderOfProgram() / "Date" / "PlotSet.xml").string();
}

bool readSchemes(const std::string& schemeFile, VArray<PlotScheme>& schemes, std::ostream& err) {
  std::string file = schemeFile.empty() ? defaultSchemeFile() : schemeFile;
  ReadXmlFile(schemes, file);
  if (schemes.isSized()) return true;
  fmt::print(err, "velora: no plot schemes could be read from {}\n", file);
  return false;
}

}  // namespace vel::app
