#include "host/model/plot_devices.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/text.h"
#include "vel/host.h"

namespace vel::host {

PlotDeviceCatalogue::~PlotDeviceCatalogue() = default;

namespace {

class NoDevices : public PlotDeviceCatalogue {
 public:
  void refresh() override {}
  std::vector<Text> deviceNames() override { return {u"无"}; }
  std::vector<PaperInfo> papers(const Text&) override { return {}; }
  std::vector<Text> styleTableNames(const Text& folder) override {
    std::vector<Text> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(toUtf8(folder), ec)) {
      std::string ext = entry.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (ext == ".ctb" || ext == ".stb")
        names.push_back(fromUtf8(entry.path().filename().string()));
    }
    std::sort(names.begin(), names.end(),
              [](const Text& a, const Text& b) { return compareIgnoreCase(a, b) < 0; });
    return names;
  }
  void plot(const PlotRequest&) override {
    throw Failure(acad::herr::kNotAvailable, u"绘图输出尚不可用");
  }
};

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
  if (!current()) current() = std::make_shared<NoDevices>();
  return current();
}

}  // namespace vel::host
