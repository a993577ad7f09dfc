#include "VelMain/command_registry.h"

#include <CLI/CLI.hpp>

namespace vel::app {

CommandTable::CommandTable(CLI::App& cli, const std::vector<CommandRegistration>& registrations) {
  for (const CommandRegistration& r : registrations) {
    CLI::App* command = cli.add_subcommand(r.name, r.help);
    commands_.push_back({command, r.needsHost, r.define(*command)});
  }
}

int CommandTable::runChosen(std::ostream& out, std::ostream& err) const {
  for (const Added& c : commands_) {
    if (!*c.command) continue;
    Session session;
    if (c.needsHost && !openSession(session)) return 1;
    return c.run(session, out, err);
  }
  return 2;
}

}  // namespace vel::app
