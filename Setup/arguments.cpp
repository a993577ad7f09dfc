/*
 * Parses Setup's command line with CLI11 into SetupArguments, or into an exit status: 0 after
 * printing the usage for --help, 2 after printing a reason and the usage to err.
 */
#include "Setup/arguments.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace vel::setup {

void printUsage(std::ostream& out) {
  out << "usage: Setup                             the installation wizard (needs a display)\n"
         "       Setup --unattended --folder DIR  install into DIR/Velora without windows;\n"
         "                                        exit status 0 only after a complete install\n"
         "       Setup --help                     this text\n";
}

std::variant<SetupArguments, int> parseSetupArguments(int argc, const char* const* argv,
                                                      std::ostream& out, std::ostream& err) {
  SetupArguments arguments;
  bool help = false;
  std::string folder;
  long paceMs = 0;
  CLI::App app("", "Setup");
  // Removes CLI11's own help flag, so --help is a plain flag and the text comes from printUsage.
  app.set_help_flag();
  app.add_flag("-h,--help", help);
  app.add_flag("--unattended", arguments.unattended);
  CLI::Option* folderOption = app.add_option("--folder", folder);
  CLI::Option* paceOption = app.add_option("--test-pace-ms", paceMs);
  // Every wrong command line ends here with status 2.
  auto wrong = [&](const std::string& reason) {
    err << "Setup: " << reason << "\n";
    printUsage(err);
    return 2;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return wrong(e.what());
  }
  // Help is checked only after parsing succeeds, so a bad option alongside --help still gives 2.
  if (help) {
    printUsage(out);
    return 0;
  }
  // count() tells a given option from an absent one, so --folder "" still sets an empty folder.
  if (folderOption->count() > 0) arguments.folder = folder;
  if (paceOption->count() > 0) {
    // Zero is a valid pace; only negative values are refused.
    if (paceMs < 0)
      return wrong("--test-pace-ms " + std::to_string(paceMs) + ": a pace is 0 ms or more");
    arguments.testPace = std::chrono::milliseconds(paceMs);
  }
  // --unattended and --folder are accepted only together.
  if (arguments.unattended && !arguments.folder) return wrong("--unattended needs --folder DIR");
  if (!arguments.unattended && arguments.folder) return wrong("--folder needs --unattended");
  return arguments;
}

}  // namespace vel::setup
