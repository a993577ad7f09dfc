// The one list a new command joins.
#pragma once

#include <vector>

#include "VelMain/command_registry.h"

namespace vel::app {

// Every command, in the order `velora --help` lists them.
const std::vector<CommandRegistration>& velmainCommands();

}  // namespace vel::app
