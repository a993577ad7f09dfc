// How the command line words a failure of the kernel or the host: the reason, never the runtime
// error number, and the name it concerns first. "文件未找到：x" (number 53) reads "x: 文件未找到".
// The kernel's own message boxes keep their texts; this is only for what velora prints itself.
#pragma once

#include <string>

#include "vel/automation.h"

namespace vel::app {

// In the terminal's (the ANSI) code page.
std::string failureText(Long number, const Text& description);
std::string failureText(const Failure& failure);

}  // namespace vel::app
