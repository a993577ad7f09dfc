#include "VelMain/scheme_location.h"

#include <filesystem>

namespace vel::app {

std::string defaultSchemeFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path folder = ec ? std::filesystem::current_path() : exe.parent_path();
  return (folder / "Date" / "PlotSet.xml").string();
}

}  // namespace vel::app
