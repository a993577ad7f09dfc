#include "VelMain/scheme_location.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <ostream>

#include "vel/velcore.h"

namespace vel::app {

std::string defaultSchemeFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path folder = ec ? std::filesystem::current_path() : exe.parent_path();
  return (folder / "Date" / "PlotSet.xml").string();
}

bool readSchemes(const std::string& schemeFile, VArray<PlotScheme>& schemes, std::ostream& err) {
  std::string file = schemeFile.empty() ? defaultSchemeFile() : schemeFile;
  ReadXmlFile(schemes, file);
  if (schemes.isSized()) return true;
  fmt::print(err, "velora: no plot schemes could be read from {}\n", file);
  return false;
}

}  // namespace vel::app
