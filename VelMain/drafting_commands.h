// The drafting tools on the command line: `velora align`, `distribute`, `number`, `tidy` and
// `count`, each editing one drawing through the kernel's export of its tool.
#pragma once

#include <optional>
#include <string>

#include "VelMain/command_registry.h"

namespace vel::app {

// The sheet order X;Y;MODE as the kernel takes it: X and Y true (-1) when exactly "0", MODE 1-4.
struct SheetOrder {
  VBool xFlag = kFalse;
  VBool yFlag = kFalse;
  Integer mode = 3;
};
std::optional<SheetOrder> parseSheetOrder(const std::string& text);

// The alignment mode text the kernel compares, from an English name or the mode text itself.
std::optional<std::string> alignModeText(const std::string& given);

CommandRegistration alignCommand();
CommandRegistration distributeCommand();
CommandRegistration numberCommand();
CommandRegistration tidyCommand();
CommandRegistration countCommand();

}  // namespace vel::app
