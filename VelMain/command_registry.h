// The subcommands of velora, each declared by its own file: its name and help, the options it
// adds to the command line, and how it runs once they are parsed. The main program only adds
// the commands of command_list.h, parses, and runs the one chosen.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/session.h"

namespace CLI {
class App;
}  // namespace CLI

namespace vel::app {

// Runs a parsed command with the values its options were given. Returns the exit status: 0
// success, 1 a drawing or the command failed.
using CommandRun = std::function<int(Session& session, std::ostream& out, std::ostream& err)>;

struct CommandRegistration {
  std::string name;
  std::string help;
  // Adds the command's options (and subcommands) to its CLI11 subcommand, bound to a job it
  // keeps, and returns what runs that job.
  std::function<CommandRun(CLI::App& command)> define;
  // Commands that only edit files run without the host, so they work where none can be had.
  bool needsHost = true;
};

// The commands added to a command line, ready to run the one the user chose.
class CommandTable {
 public:
  CommandTable(CLI::App& cli, const std::vector<CommandRegistration>& registrations);

  // Runs the parsed command: opens the session first when it needs the host (1 when none can
  // be had). 2 when no command was chosen.
  int runChosen(std::ostream& out, std::ostream& err) const;

 private:
  struct Added {
    CLI::App* command;
    bool needsHost;
    CommandRun run;
  };
  std::vector<Added> commands_;
};

}  // namespace vel::app
