#include "VelMain/shared_options.h"

#include <CLI/CLI.hpp>

namespace vel::app {

void addDrawingsArgument(CLI::App& command, std::vector<std::string>& drawings) {
  command
      .add_option("drawings", drawings,
                  "DXF drawings, folders of drawings, or quoted wildcard patterns such as "
                  "\"plans/*.dxf\" (? * # [a-z] [!a], any letter case)")
      ->required();
}

void addRecursiveOption(CLI::App& command, bool& recursive) {
  command.add_flag("--recursive,-r", recursive,
                   "Folder and pattern arguments take the drawings of every folder below them too");
}

void addSchemesOption(CLI::App& command, std::string& schemeFile) {
  command.add_option("--schemes", schemeFile,
                     "Plot scheme file (default: Date/PlotSet.xml beside the velora program)");
}

void addArrangeOption(CLI::App& command, std::string& arrange) {
  command
      .add_option("--arrange", arrange,
                  "Sheet order X;Y;MODE: X=0 left to right, Y=0 top to bottom; MODE 1 by left "
                  "edge, 2 by bottom edge, 3 rows, 4 columns")
      ->capture_default_str();
}

}  // namespace vel::app
