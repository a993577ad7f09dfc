// The file search behind BrowseFiles over a tree of 100,000 files: 100 folders of 1,000 files,
// a third of them drawings ("*.dxf", some with the extension in capitals), the rest other files
// and names without a dot. The tree is made once in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "VelAid/file_search.h"
#include "vel/platform/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

class FileTree {
 public:
  FileTree() {
    std::string name = (fs::temp_directory_path() / "vel-search-bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    root_ = name;
    for (int f = 0; f < kFolders; ++f) {
      fs::path folder = root_ / ("楼层-" + std::to_string(f));
      fs::create_directory(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const char* kind = i % 3 == 0 ? (i % 2 ? ".DXF" : ".dxf") : (i % 3 == 1 ? ".txt" : "");
        std::ofstream(folder / ("drawing-" + std::to_string(i) + kind));
      }
    }
  }
  ~FileTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  vel::Text root() const { return vel::fromUtf8(root_.string()); }

 private:
  fs::path root_;
};

void RecursiveSearchOf100000Files(benchmark::State& state) {
  static const FileTree tree;
  std::size_t found = 0;
  for (auto _ : state) {
    vel::Text list = vel::aid::searchFiles(tree.root(), u"*.dxf", 1);
    found = static_cast<std::size_t>(std::count(list.begin(), list.end(), u'\0'));
    benchmark::DoNotOptimize(list);
  }
  state.counters["files"] = kFolders * kFilesPerFolder;
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(RecursiveSearchOf100000Files)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
