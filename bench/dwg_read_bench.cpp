// Container read time of the DWG reader on the sample drawings of every version
// (tests/fixtures/dwg): from the file's bytes to its decompressed sections, as MB/s of file.
// This is the first stage of the reader's speed; later stages add their own benchmarks here.
#include <benchmark/benchmark.h>

#include <string>

#include "host/dwg/dwg_sections.h"
#include "vel/platform/atomic_file.h"

namespace {

void container(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    vel::dwg::DwgSections s = vel::dwg::readDwgSections(bytes, "bench.dwg");
    benchmark::DoNotOptimize(s.objects.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* version :
       {"AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    std::string name = std::string("sample_") + version + ".dwg";
    std::string bytes =
        vel::readWholeFile(std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dwg/" + name);
    benchmark::RegisterBenchmark(("dwg_container/" + name).c_str(), container, bytes)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
