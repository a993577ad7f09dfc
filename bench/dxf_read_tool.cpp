// One read of one drawing, for whole-process timing and peak memory (hyperfine, time -v):
//   dxf_read_tool --plain FILE    the line-pair floor over the file's bytes
//   dxf_read_tool --reader FILE   our reader into the model
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/plain_tokenizer.h"
#include "host/dxf/dxf_reader.h"
#include "vel/platform/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxf_read_tool --plain|--reader FILE\n");
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "--plain") == 0) {
      std::string bytes = vel::readWholeFile(argv[2]);
      std::printf("%zu tags\n", vel::bench::plainTagCount(bytes));
    } else {
      auto d = vel::dxf::readDxfFile(argv[2]);
      std::size_t n = 0;
      for (const auto& b : d.blocks) n += b->entities.size();
      std::printf("%zu entities\n", n);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
