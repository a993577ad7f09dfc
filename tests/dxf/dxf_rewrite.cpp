// Reads a drawing and writes it back, optionally changing one attribute on the way, so that an
// independent reader (ezdxf) can judge our output: dxf_rewrite IN OUT [TAG=VALUE].
#include <cstdio>
#include <string>
#include <variant>

#include "host/dxf/dxf_reader.h"
#include "host/dxf/dxf_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dxf_rewrite IN OUT [TAG=VALUE]\n");
    return 2;
  }
  try {
    vel::host::Drawing d = vel::dxf::readDxfFile(argv[1]);
    if (argc > 3) {
      std::string edit = argv[3];
      auto eq = edit.find('=');
      for (const auto& e : vel::host::modelSpace(d)->entities) {
        auto* ins = std::get_if<vel::host::Insert>(&e->data);
        if (!ins) continue;
        for (const auto& a : ins->attributes) {
          auto& at = std::get<vel::host::Attrib>(a->data);
          if (at.tag != edit.substr(0, eq)) continue;
          at.text = edit.substr(eq + 1);
          a->modified = true;
        }
      }
    }
    vel::dxf::writeDxfFile(d, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
