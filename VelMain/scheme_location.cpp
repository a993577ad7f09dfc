#include "VelMain/scheme_location.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <cstdlib>
#include <ostream>

#include "VelMain/file_kind.h"
#include "vel/platform/library_location.h"
#include "vel/velcore.h"

namespace vel::app {

namespace fs = std::filesystem;

fs::path shippedSchemeFile() {
  return folderOfProgram() / "Date" / "PlotSet.xml";
}

fs::path userSchemeFile() {
  // As the XDG base directories say: a relative $XDG_CONFIG_HOME is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return fs::path(config) / "velora" / "PlotSet.xml";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "velora" / "PlotSet.xml";
}

std::string defaultSchemeFile() {
  std::error_code ec;
  fs::path own = userSchemeFile();
  // Whatever stands there is the user's: what is wrong with it is told when it is read.
  if (fs::exists(own, ec)) return own.string();
  return shippedSchemeFile().string();
}

bool readSchemes(const std::string& schemeFile, VArray<PlotScheme>& schemes, std::ostream& err) {
  std::string file = schemeFile.empty() ? defaultSchemeFile() : schemeFile;
  if (std::string kind = notARegularFile(file); !kind.empty()) {
    fmt::print(err, "velora: {}: {}; plot schemes are read from a regular file only\n", file, kind);
    return false;
  }
  ReadXmlFile(schemes, file);
  if (schemes.isSized()) return true;
  fmt::print(err, "velora: no plot schemes could be read from {}\n", file);
  return false;
}

}  // namespace vel::app
