// The stages of one PDF frame of the batch plot, each timed alone on the middle frame of the
// drawings in VEL_BENCH_PLOT_DXF: plotting the frame to the PDF printer's plot file (PostScript),
// converting that file to PDF (PltToPdf, Ghostscript in process), and merging 40 one-page PDFs
// (AppendPDFs, qpdf); and the rendering limit of a batch: every frame of the drawing plotted to
// its plot file, straight from the drawing already loaded, with no conversion or merge.
// bench/batch_plot.sh runs it beside whole velora plot runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "vel/pdf_classes.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"
#include "vel/velhost.h"

namespace {

using namespace vel;
using namespace vel::acad;
namespace fs = std::filesystem;

struct Frame {
  std::string name;
  std::shared_ptr<AcadDocument> doc;
  fs::path plotFile;  // made once, copied for every conversion
  fs::path pdf;
  Point3 lo{}, hi{};                             // the middle A3a frame's box
  std::vector<std::pair<Point3, Point3>> boxes;  // every A3a frame's, in drawing order
};

const fs::path kWork = fs::temp_directory_path() / "vel_bench_stages";

void findMiddleFrame(Frame& f) {
  auto space = f.doc->ModelSpace();
  std::vector<std::shared_ptr<AcadBlockReference>> frames;
  for (Long i = 0, n = space->Count(); i < n; ++i) {
    auto ref = std::dynamic_pointer_cast<AcadBlockReference>(space->Item(i));
    if (ref && ref->Name() == u"A3a") frames.push_back(ref);
  }
  for (const auto& frame : frames) {
    Point3 lo{}, hi{};
    frame->GetBoundingBox(lo, hi);
    f.boxes.emplace_back(lo, hi);
  }
  std::tie(f.lo, f.hi) = f.boxes.at(f.boxes.size() / 2);
}

// The PDF printer plotting the frame to `path`, set up as the batch plot sets it up.
void plotFrame(Frame& f, const fs::path& path, const Point3& lo, const Point3& hi) {
  auto layout = f.doc->ActiveLayout();
  layout->SetConfigName(u"Adobe PDF");
  layout->SetCanonicalMediaName(u"A3");
  layout->SetStyleSheet(u"acad.ctb");
  layout->SetPlotType(4);
  layout->SetWindowToPlot({lo[0], lo[1]}, {hi[0], hi[1]});
  layout->SetPlotRotation(1);
  layout->SetStandardScale(0);
  layout->SetCenterPlot(kTrue);
  f.doc->Plot()->PlotToFile(fromUtf8(path.string()));
}

void plotFrame(Frame& f, const fs::path& path) {
  plotFrame(f, path, f.lo, f.hi);
}

void render(benchmark::State& state, Frame* f) {
  fs::path out = kWork / (f->name + "-render.plt");
  for (auto _ : state) plotFrame(*f, out);
  state.counters["plot_file_KB"] = static_cast<double>(fs::file_size(out)) / 1024;
}

void convert(benchmark::State& state, Frame* f) {
  fs::path plt = kWork / (f->name + "-convert.plt"), pdf = kWork / (f->name + "-convert.pdf");
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(f->plotFile, plt, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (PltToPdf(plt.string(), pdf.string()) != 1) state.SkipWithError("conversion failed");
  }
  state.counters["pdf_KB"] = static_cast<double>(fs::file_size(pdf)) / 1024;
}

// Every frame once per iteration: what a batch of the drawing would take if converting and
// merging cost nothing and the drawing were already read.
void renderLimit(benchmark::State& state, Frame* f) {
  fs::path out = kWork / (f->name + "-limit.plt");
  for (auto _ : state)
    for (const auto& [lo, hi] : f->boxes) plotFrame(*f, out, lo, hi);
  state.counters["frames"] = static_cast<double>(f->boxes.size());
}

// 40 members, as a drawing of 40 frames in PDF mode 1 merges them.
void merge(benchmark::State& state, Frame* f) {
  fs::path members = kWork / (f->name + "-members");
  fs::create_directories(members);
  for (int m = 1; m <= 40; ++m)
    fs::copy_file(f->pdf, members / (std::to_string(m) + ".pdf"),
                  fs::copy_options::overwrite_existing);
  fs::path target = kWork / (f->name + "-merged.pdf");
  for (auto _ : state)
    if (AppendPDFs(members.string(), target.string(), 40, kFalse) != kTrue)
      state.SkipWithError("merge failed");
}

}  // namespace

int main(int argc, char** argv) {
  setDesktopWindows(makeInMemoryDesktop());
  host::registerAutomationClass();
  pdf::registerPdfClasses();
  auto app = as<AcadApplication>(createObject(u"AutoCAD.Application"));
  fs::create_directories(kWork);

  const char* env = std::getenv("VEL_BENCH_PLOT_DXF");
  std::vector<std::unique_ptr<Frame>> frames;
  std::istringstream paths(env ? env : "");
  for (std::string p; paths >> p;) {
    auto f = std::make_unique<Frame>();
    f->name = fs::path(p).stem().string();
    f->doc = app->Documents()->Open(fromUtf8(p));
    findMiddleFrame(*f);
    f->plotFile = kWork / (f->name + ".plt");
    plotFrame(*f, f->plotFile);  // also builds the spatial index, once
    fs::path copy = kWork / (f->name + "-first.plt");
    fs::copy_file(f->plotFile, copy, fs::copy_options::overwrite_existing);
    f->pdf = kWork / (f->name + ".pdf");
    if (PltToPdf(copy.string(), f->pdf.string()) != 1) {
      std::fprintf(stderr, "%s: the frame's plot file did not convert\n", p.c_str());
      return 1;
    }
    frames.push_back(std::move(f));
  }
  if (frames.empty()) {
    std::fprintf(stderr, "set VEL_BENCH_PLOT_DXF to drawing paths (bench/batch_plot.sh does)\n");
    return 1;
  }
  for (auto& f : frames) {
    benchmark::RegisterBenchmark(("render_to_plot_file/" + f->name).c_str(), render, f.get())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("convert_PltToPdf/" + f->name).c_str(), convert, f.get())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("merge_40_AppendPDFs/" + f->name).c_str(), merge, f.get())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("render_limit_all_frames/" + f->name).c_str(), renderLimit,
                                 f.get())
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(kWork);
  return 0;
}
