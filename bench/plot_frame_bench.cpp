// Plotting one frame of a large drawing through the host's layout and plot objects, as the batch
// plot does: to a vector PDF and to a 200 dpi PNG. The drawings come from VEL_BENCH_PLOT_DXF
// (space-separated paths; bench/plot_frame.sh makes them with bench/make_frames_dxf.py). Each is
// opened once; the timed part is one PlotToFile of the frame in the middle of the drawing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace {

using namespace vel;
using namespace vel::acad;

struct Drawing {
  std::string path;
  std::shared_ptr<AcadDocument> doc;
  Point3 lo{}, hi{};  // the frame's box
  long entities = 0;
};

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The frame reference (block A3a) in the middle of model space's order.
bool findMiddleFrame(Drawing& d) {
  auto space = d.doc->ModelSpace();
  std::vector<std::shared_ptr<AcadBlockReference>> frames;
  d.entities = space->Count();
  for (Long i = 0; i < d.entities; ++i) {
    auto ref = std::dynamic_pointer_cast<AcadBlockReference>(space->Item(i));
    if (ref && ref->Name() == u"A3a") frames.push_back(ref);
  }
  if (frames.empty()) return false;
  frames[frames.size() / 2]->GetBoundingBox(d.lo, d.hi);
  return true;
}

void plot(benchmark::State& state, Drawing* d, const char16_t* device, const char16_t* paper,
          const char* ext) {
  auto layout = d->doc->ActiveLayout();
  layout->SetConfigName(device);
  layout->SetCanonicalMediaName(paper);
  layout->SetStyleSheet(u"monochrome.ctb");
  layout->SetPlotWithPlotStyles(kTrue);
  layout->SetPlotWithLineweights(kTrue);
  layout->SetPlotType(4);
  layout->SetWindowToPlot({d->lo[0], d->lo[1]}, {d->hi[0], d->hi[1]});
  layout->SetStandardScale(0);
  layout->SetCenterPlot(kTrue);
  std::string out = (std::filesystem::temp_directory_path() / "vel_bench_frame").string() + ext;
  for (auto _ : state) d->doc->Plot()->PlotToFile(fromUtf8(out));
  state.counters["out_KB"] = static_cast<double>(std::filesystem::file_size(out)) / 1024;
  state.counters["drawing_entities"] = static_cast<double>(d->entities);
  state.counters["peak_RSS_MB"] = peakRssMb();
}

}  // namespace

int main(int argc, char** argv) {
  setDesktopWindows(makeInMemoryDesktop());
  host::registerAutomationClass();
  auto app = as<AcadApplication>(createObject(u"AutoCAD.Application"));

  const char* env = std::getenv("VEL_BENCH_PLOT_DXF");
  std::vector<std::unique_ptr<Drawing>> drawings;
  std::istringstream paths(env ? env : "");
  for (std::string p; paths >> p;) {
    auto d = std::make_unique<Drawing>();
    d->path = p;
    auto start = std::chrono::steady_clock::now();
    d->doc = app->Documents()->Open(fromUtf8(p));
    double openS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!findMiddleFrame(*d)) {
      std::fprintf(stderr, "%s: no frame A3a\n", p.c_str());
      return 1;
    }
    // The first plot of a drawing builds its spatial index; it is reported apart, once.
    start = std::chrono::steady_clock::now();
    auto layout = d->doc->ActiveLayout();
    layout->SetConfigName(u"Velora PDF");
    layout->SetPlotType(4);
    layout->SetWindowToPlot({d->lo[0], d->lo[1]}, {d->hi[0], d->hi[1]});
    d->doc->Plot()->PlotToFile(
        fromUtf8((std::filesystem::temp_directory_path() / "vel_bench_first.pdf").string()));
    double firstS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr,
                 "%s: opened in %.2f s, first plot (builds the spatial index) %.2f s, %ld "
                 "entities, peak RSS %.0f MB\n",
                 p.c_str(), openS, firstS, d->entities, peakRssMb());
    drawings.push_back(std::move(d));
  }
  if (drawings.empty()) {
    std::fprintf(stderr, "set VEL_BENCH_PLOT_DXF to drawing paths (bench/plot_frame.sh does)\n");
    return 1;
  }
  for (auto& d : drawings) {
    std::string name = std::filesystem::path(d->path).filename().string();
    benchmark::RegisterBenchmark(("frame_to_pdf/" + name).c_str(), plot, d.get(), u"Velora PDF",
                                 u"ISO_full_bleed_A3_(420.00_x_297.00_MM)", ".pdf")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("frame_to_png_200dpi/" + name).c_str(), plot, d.get(),
                                 u"Velora PNG", u"ISO_full_bleed_A3_(420.00_x_297.00_MM)", ".png")
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
