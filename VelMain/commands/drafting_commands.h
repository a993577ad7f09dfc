// The drafting tools on the command line: `velora align`, `distribute`, `number`, `tidy` and
// `count`, each editing one drawing through the kernel's export of its tool.
#pragma once

#include <optional>
#include <string>

#include "VelMain/command_registry.h"
#include "VelMain/sheet_order.h"

namespace vel::app {

// The alignment mode text the kernel compares, from an English name or the mode text itself.
std::optional<std::string> alignModeText(const std::string& given);

CommandRegistration alignCommand();
CommandRegistration distributeCommand();
CommandRegistration numberCommand();
CommandRegistration tidyCommand();
CommandRegistration countCommand();

}  // namespace vel::app
