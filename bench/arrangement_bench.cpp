// Sheet ordering of n frames through the Arrangement export on real host block references:
// each box is read once, the two selection-sort passes cost O(n²) comparisons.
#include <benchmark/benchmark.h>

#include "vel/platform/object_registry.h"
#include "vel/velcore.h"
#include "vel/velhost.h"

namespace {

using namespace vel;

struct Frames {
  core::AppRef app;
  core::DocRef doc;
  std::vector<core::EntityRef> refs;
};

// Frames of 100 × 70 on a grid of 50 columns, inserted in a scrambled order.
Frames& frames(std::size_t n) {
  static Frames f;
  if (!f.app) {
    host::registerAutomationClass();
    AnsiText caption;
    GetAcadApp(f.app, f.doc, caption);
    auto block = f.doc->Blocks()->Add({0, 0, 0}, u"A4a");
    block->AddLine({0, 0, 0}, {100, 70, 0});
  }
  while (f.refs.size() < n) {
    std::size_t k = (f.refs.size() * 7919) % 100000;
    double x = static_cast<double>(k % 50) * 120, y = static_cast<double>(k / 50) * -90;
    f.refs.push_back(f.doc->ModelSpace()->InsertBlock({x, y, 0}, u"A4a", 1, 1, 1, 0));
  }
  return f;
}

void BM_Arrangement(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  Frames& f = frames(n);
  std::vector<core::EntityRef> items{nullptr};
  items.insert(items.end(), f.refs.begin(), f.refs.begin() + static_cast<long>(n));
  core::SelectionSetRef none;
  for (auto _ : state) {
    VArray<core::EntityRef> list(0, items);
    Arrangement(list, kTrue, 3, kTrue, kTrue, none, kTrue);
    benchmark::DoNotOptimize(list.items().data());
  }
  state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_Arrangement)
    ->RangeMultiplier(2)
    ->Range(250, 2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace

BENCHMARK_MAIN();
