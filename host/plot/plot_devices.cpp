/*
 * Lists style table files in a folder and holds the process-wide device catalogue. The catalogue
 * sits behind a mutex and is built from the configured devices the first time it is asked for.
 */
#include "host/plot/plot_devices.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "vel/host.h"
#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::host {

PlotDeviceCatalogue::~PlotDeviceCatalogue() = default;

std::vector<Text> plotStyleTableFileNames(const Text& folder) {
  std::vector<Text> names;
  std::error_code ec;
  // With the error-code overload, a folder that cannot be opened gives an empty list instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(toUtf8(folder), ec)) {
    std::string ext = ascii::toLower(entry.path().extension().string());
    if (ext == ".ctb" || ext == ".stb") names.push_back(fromUtf8(entry.path().filename().string()));
  }
  std::sort(names.begin(), names.end(),
            [](const Text& a, const Text& b) { return compareIgnoreCase(a, b) < 0; });
  return names;
}

namespace {

std::mutex catalogueMutex;
std::shared_ptr<PlotDeviceCatalogue>& current() {
  static std::shared_ptr<PlotDeviceCatalogue> catalogue;
  return catalogue;
}

}  // namespace

void setPlotDeviceCatalogue(std::shared_ptr<PlotDeviceCatalogue> catalogue) {
  std::lock_guard lock(catalogueMutex);
  current() = std::move(catalogue);
}

std::shared_ptr<PlotDeviceCatalogue> plotDeviceCatalogue() {
  std::lock_guard lock(catalogueMutex);
  // Building the catalogue under the lock means concurrent first callers share one catalogue.
  // Setting it to null makes the next call build it again.
  if (!current()) current() = makeConfiguredDevices();
  return current();
}

}  // namespace vel::host
