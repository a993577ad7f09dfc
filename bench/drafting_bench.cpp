// The drafting tools on drawings of the size a drafter works on, through their exports on the
// real host: renumbering 10,000 texts, tidying 500 title blocks from a profile. Opening and saving
// are not timed; the answers come from a script set before each run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vel/platform/text.h"
#include "vel/velcore.h"
#include "vel/velhost.h"

namespace {

using namespace vel;

struct Host {
  core::AppRef app;
  core::DocRef doc;
  Host() {
    host::registerAutomationClass();
    AnsiText caption;
    GetAcadApp(app, doc, caption);
  }
};

Host& host() {
  static Host h;
  return h;
}

// Texts on a grid of 100 columns, numbered as a drafter leaves them: "A-<old number>".
void BM_RenumberTexts(benchmark::State& state) {
  Host& h = host();
  core::DocRef doc = h.doc->Application()->Documents()->Add();
  auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    doc->ModelSpace()->AddText(
        fromUtf8("A-" + std::to_string(n - i)),
        {static_cast<double>(i % 100) * 20, -static_cast<double>(i / 100) * 8, 0}, 2.5);
  for (auto _ : state) {
    host::setInputSource(host::makeScriptInput("select all\ninteger 1\n"));
    Sort(doc, "", kTrue, kTrue, 3, kTrue, kTrue);
  }
  state.SetItemsProcessed(state.iterations() * n);
  doc->Close(kFalse);
}
BENCHMARK(BM_RenumberTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// An R12 drawing of n title blocks with five attributes each, in rows of 25.
std::string titleBlocks(int n) {
  std::ostringstream d;
  auto g = [&](int code, const std::string& value) { d << code << "\n" << value << "\n"; };
  const char* tags[] = {"DWGNO", "TITLE", "SHEET", "SHEETS", "PAGE"};
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1009"), g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "BLOCKS"), g(0, "BLOCK"), g(8, "0"), g(2, "TB"), g(70, "2");
  g(10, "0"), g(20, "0"), g(30, "0"), g(3, "TB");
  g(0, "LINE"), g(8, "0"), g(10, "0"), g(20, "0"), g(30, "0"), g(11, "420"), g(21, "297");
  g(31, "0");
  for (const char* tag : tags) {
    g(0, "ATTDEF"), g(8, "0"), g(10, "300"), g(20, "10"), g(30, "0"), g(40, "3.5"), g(1, "");
    g(3, tag), g(2, tag), g(70, "0");
  }
  g(0, "ENDBLK"), g(8, "0"), g(0, "ENDSEC"), g(0, "SECTION"), g(2, "ENTITIES");
  int handle = 0x100;
  auto next = [&] {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", handle++);
    return std::string(buffer);
  };
  for (int i = 0; i < n; ++i) {
    std::string x = std::to_string((i % 25) * 450), y = std::to_string(-(i / 25) * 330);
    g(0, "INSERT"), g(5, next()), g(8, "0"), g(66, "1"), g(2, "TB"), g(10, x), g(20, y);
    g(30, "0");
    for (const char* tag : tags) {
      g(0, "ATTRIB"), g(5, next()), g(8, "0"), g(10, x), g(20, y), g(30, "0"), g(40, "3.5");
      g(1, "old"), g(2, tag), g(70, "0");
    }
    g(0, "SEQEND"), g(5, next()), g(8, "0");
  }
  g(0, "ENDSEC"), g(0, "EOF");
  return d.str();
}

void BM_TidyTitleBlocks(benchmark::State& state) {
  Host& h = host();
  auto n = static_cast<int>(state.range(0));
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::string drawing = (folder / ("velora_tidy_bench_" + std::to_string(n) + ".dxf")).string();
  std::string profile = (folder / "velora_tidy_bench.ini").string();
  std::ofstream(drawing, std::ios::binary) << titleBlocks(n);
  std::ofstream(profile, std::ios::binary)
      << "[Attribute]\nmarks=DWGNO;TITLE;DATE;SHEET;SHEETS;PAGE\n[TITLE]\n高度=5\n宽度比例=0.7\n";
  core::DocRef doc;
  OpenAcadDoc(h.app, doc, drawing);
  for (auto _ : state) {
    host::setInputSource(host::makeScriptInput(""));
    FrameTidy(doc, profile, "S-01", "总图", "2026", 3, kTrue, kTrue, kTrue);
  }
  state.SetItemsProcessed(state.iterations() * n);
  doc->Close(kFalse);
  std::filesystem::remove(drawing);
  std::filesystem::remove(profile);
}
BENCHMARK(BM_TidyTitleBlocks)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
