// Reading speed of the DXF layers on generated drawings (bench/make_big_dxf.py), as MB/s:
// the plain line-pair floor, our tokenizer, the sections layer, and the whole read into the model.
// The drawings come from VEL_BENCH_DXF (space-separated paths); bench/dxf_read.sh makes them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/plain_tokenizer.h"
#include "host/dxf/dxf_reader.h"
#include "host/dxf/sections.h"
#include "vel/platform/atomic_file.h"

namespace {

void plain(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(vel::bench::plainTagCount(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void tokenizer(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    std::vector<vel::dxf::RawTag> tags;
    tags.reserve(bytes.size() / 14);
    vel::dxf::tokenize(bytes, "bench.dxf", tags);
    benchmark::DoNotOptimize(tags.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void sections(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    vel::dxf::DxfFile f(vel::dxf::TagStream(bytes, "bench.dxf"));
    benchmark::DoNotOptimize(f.sections().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void model(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    auto d = vel::dxf::readDxf(bytes, "bench.dxf");
    benchmark::DoNotOptimize(d.blocks.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("VEL_BENCH_DXF");
  std::vector<std::pair<std::string, std::string>> files;
  std::istringstream paths(env ? env : "");
  for (std::string p; paths >> p;) files.emplace_back(p, vel::readWholeFile(p));
  if (files.empty()) {
    std::fprintf(stderr, "set VEL_BENCH_DXF to drawing paths (bench/dxf_read.sh does)\n");
    return 1;
  }
  for (const auto& [path, bytes] : files) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    benchmark::RegisterBenchmark(("plain_line_pairs/" + name).c_str(), plain, bytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("tokenize/" + name).c_str(), tokenizer, bytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("sections/" + name).c_str(), sections, bytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read_to_model/" + name).c_str(), model, bytes)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
