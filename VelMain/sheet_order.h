// The sheet order X;Y;MODE that --arrange takes, as the kernel reads it.
#pragma once

#include <optional>
#include <string>

#include "vel/automation.h"

namespace vel::app {

// X and Y true (-1) when exactly "0", MODE 1-4.
struct SheetOrder {
  VBool xFlag = kFalse;
  VBool yFlag = kFalse;
  Integer mode = 3;
};

// nullopt unless three items with MODE 1 to 4: the kernel would show "参数输入错误！" for any other
// mode and then plot the frames in the order it found them.
std::optional<SheetOrder> parseSheetOrder(const std::string& text);

}  // namespace vel::app
