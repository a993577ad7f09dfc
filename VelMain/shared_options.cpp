/*
 * Adds the options that several commands share to a CLI11 command, each bound to a variable the
 * caller owns. The two validators run while CLI11 parses, so a malformed sheet order, or a scheme
 * path that names something other than a regular file, ends the command as wrong usage before any
 * drawing is touched.
 */
#include "VelMain/shared_options.h"

#include <CLI/CLI.hpp>

#include "VelMain/file_kind.h"
#include "VelMain/sheet_order.h"

namespace vel::app {
namespace {

// Refused when parsed, so that no work starts with a value the kernel would reject midway.
const CLI::Validator kSheetOrder(
    [](std::string& value) -> std::string {
      // CLI11 takes an empty string as a pass; any other text becomes the error it shows.
      if (parseSheetOrder(value)) return {};
      return "wants X;Y;MODE: X 0 (left to right) or 1, Y 0 (top to bottom) or 1, MODE 1 (by left "
             "edge), 2 (by bottom edge), 3 (rows) or 4 (columns); not \"" +
             value + "\"";
    },
    "X;Y;MODE");

// Checked before any work; what stands there otherwise is told when the file is read.
const CLI::Validator kRegularFileIfThere(
    [](std::string& value) -> std::string {
      // notARegularFile gives an empty string when there is nothing to report, so the path is put
      // in front of a problem only.
      std::string problem = notARegularFile(value);
      return problem.empty() ? problem : value + " is " + problem;
    },
    "FILE");

}  // namespace

// required() makes at least one drawing argument obligatory.
void addDrawingsArgument(CLI::App& command, std::vector<std::string>& drawings) {
  command
      .add_option("drawings", drawings,
                  "DWG and DXF drawings, folders of drawings (*.dwg and *.dxf), or quoted wildcard "
                  "patterns such as \"plans/*.dwg\" (? * # [a-z] [!a], any letter case)")
      ->required();
}

void addRecursiveOption(CLI::App& command, bool& recursive) {
  command.add_flag("--recursive,-r", recursive,
                   "Folder and pattern arguments take the drawings of every folder below them too");
}

void addSchemesOption(CLI::App& command, std::string& schemeFile) {
  command
      .add_option("--schemes", schemeFile,
                  "Plot scheme file (default: your own copy in $XDG_CONFIG_HOME/velora/PlotSet.xml "
                  "when there is one, else Date/PlotSet.xml beside the velora program)")
      ->check(kRegularFileIfThere);
}

// capture_default_str records the value `arrange` holds at this call as the default shown in help,
// so the caller sets its default first. The Option is returned for further setup.
CLI::Option* addArrangeOption(CLI::App& command, std::string& arrange) {
  return command
      .add_option("--arrange", arrange,
                  "Sheet order X;Y;MODE: X=0 left to right, Y=0 top to bottom; MODE 1 by left "
                  "edge, 2 by bottom edge, 3 rows, 4 columns")
      ->check(kSheetOrder)
      ->capture_default_str();
}

}  // namespace vel::app
