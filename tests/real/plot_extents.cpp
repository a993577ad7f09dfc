// Plots each drawing's model space whole, for looking at real drawings beside another reader's
// rendering (side_by_side.sh) and for counting what the host read (ezdxf_counts_check.py):
//   plot_extents [--counts] DRAWING OUT.pdf|OUT.png ...
// --counts prints "TYPE COUNT" for the model-space entities of each drawing instead of plotting.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "extents_plot.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/object_registry.h"
#include "vel/velhost.h"

int main(int argc, char** argv) {
  using namespace vel;
  bool counts = argc > 1 && std::strcmp(argv[1], "--counts") == 0;
  int first = counts ? 2 : 1;
  // Without --counts the arguments after the first come in drawing–output pairs, so an odd count
  // is refused; exit code 2 marks a usage error, apart from 1 for drawings that failed.
  if (argc <= first || (!counts && (argc - first) % 2 != 0)) {
    std::fprintf(stderr,
                 "usage: plot_extents DRAWING OUT.pdf|OUT.png ...\n"
                 "       plot_extents --counts DRAWING ...\n");
    return 2;
  }
  int failed = 0;
  // Counting only reads each DXF and groups its model-space entities by type; no host application
  // is made, so a bad drawing is reported and the next one still read.
  if (counts) {
    for (int i = first; i < argc; ++i) {
      try {
        host::Drawing d = dxf::readDxfFile(argv[i]);
        std::map<std::string, int> byType;
        for (const auto& e : host::modelSpace(d)->entities) ++byType[e->type];
        for (const auto& [type, n] : byType) std::printf("%s %s %d\n", argv[i], type.c_str(), n);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
        ++failed;
      }
    }
    return failed ? 1 : 0;
  }
  // The in-memory desktop and the registered automation class are set before createObject, which
  // makes the application every plot goes through.
  setDesktopWindows(makeInMemoryDesktop());
  host::registerAutomationClass();
  auto app = acad::as<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
  for (int i = first; i + 1 < argc; i += 2) {
    std::string out = argv[i + 1];
    // Only a name longer than the suffix and ending in ".png" picks the PNG device: "a.png" plots
    // PNG, ".png" alone plots PDF.
    bool png = out.size() > 4 && out.substr(out.size() - 4) == ".png";
    try {
      testing::ExtentsPlot p =
          testing::plotExtents(app, argv[i], out, png ? u"Velora PNG" : u"Velora PDF");
      std::string zombies;
      for (const auto& [type, n] : p.zombies) zombies += " " + std::to_string(n) + " " + type;
      std::printf("%s: %ld entities%s%s\n", argv[i], p.entities,
                  zombies.empty() ? "" : ", not drawn:", zombies.c_str());
    } catch (const Failure& f) {
      // A host failure carries its message as Text, turned to UTF-8 here; the loop then goes on
      // with the next pair.
      std::fprintf(stderr, "%s: %s\n", argv[i], toUtf8(f.description()).c_str());
      ++failed;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      ++failed;
    }
  }
  // The application quits once, after every pair, whether or not any failed.
  app->Quit();
  return failed ? 1 : 0;
}
