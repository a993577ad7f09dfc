// Setup's command line: the wizard by default, or an install without windows into a folder.
#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>

namespace vel::setup {

struct SetupArguments {
  bool unattended = false;
  std::optional<std::string> folder;  // with unattended only
  // Tests shorten the copy's pace; the shipped wizard keeps its own.
  std::optional<std::chrono::milliseconds> testPace;
};

void printUsage(std::ostream& out);

// The run the arguments ask for; or the exit status when they ask only for the usage (0, the
// usage on `out`) or are wrong (2, the reason and the usage on `err`).
std::variant<SetupArguments, int> parseSetupArguments(int argc, const char* const* argv,
                                                      std::ostream& out, std::ostream& err);

}  // namespace vel::setup
