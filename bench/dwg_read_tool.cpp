// One read of one drawing, DWG or DXF by its first bytes, for whole-process timing and peak
// memory beside its DXF twin:  dwg_read_tool FILE
#include <cstdio>

#include "host/dwg/drawing_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dwg_read_tool FILE\n");
    return 2;
  }
  try {
    auto d = vel::dwg::readDrawingFile(argv[1]);
    std::size_t n = 0;
    for (const auto& b : d.blocks) n += b->entities.size();
    std::printf("%zu entities, %zu warnings\n", n, d.warnings.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
