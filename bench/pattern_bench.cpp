// The wildcard matcher against patterns of many stars on long names, where a backtracking
// matcher would try every way of splitting the name.
#include <benchmark/benchmark.h>

#include "VelAid/pattern_match.h"
#include "vel/automation.h"

namespace {

void ManyStarsNoMatch(benchmark::State& state) {
  vel::Text name(static_cast<std::size_t>(state.range(0)), u'a');
  for (auto _ : state) benchmark::DoNotOptimize(vel::aid::matchesPattern(name, u"*a*a*a*a*a*b"));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ManyStarsNoMatch)->RangeMultiplier(4)->Range(64, 65536)->Complexity();

void TypicalFilter(benchmark::State& state) {
  const vel::Text name = u"floor-plan_level-03_revision-b.dxf";
  for (auto _ : state) benchmark::DoNotOptimize(vel::aid::matchesPattern(name, u"*.dxf"));
}
BENCHMARK(TypicalFilter);

}  // namespace

BENCHMARK_MAIN();
