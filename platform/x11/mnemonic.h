// A control's text as it is shown: "&" marks the next character as the key that presses the
// control and is not shown itself ("保存(&S)" shows "保存(S)" with the S underlined); "&&" shows
// one "&".
#pragma once

#include <cstddef>

#include "vel/automation.h"

namespace vel::x11 {

struct MnemonicLabel {
  Text shown;
  std::ptrdiff_t underline = -1;  // index into `shown` of the marked character; -1 for none
};

MnemonicLabel parseMnemonic(const Text& text);

}  // namespace vel::x11
