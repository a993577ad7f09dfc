// Starting a helper program by command line, without waiting for it (Shell). The first word names
// the program, searched beside the running program first and then along PATH; everything after
// the first blank reaches the program as one argument, as a command line does on the system the
// product came from.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "vel/automation.h"

namespace vel {

// Window styles of the runtime; a program without windows ignores them, a windowed one may
// honour "minimized" (the style travels to it in VELORA_WINDOW_STYLE).
namespace window_style {
inline constexpr int kHide = 0;
inline constexpr int kNormalFocus = 1;
inline constexpr int kMinimizedFocus = 2;
}  // namespace window_style

// Returns the process id. Failure 53 "文件未找到" when the program cannot be found, 5 for an empty
// command line, 75 when it cannot be started.
VEL_API pid_t startProgram(const Text& commandLine, int windowStyle);

// Makes sure a program startProgram started is gone: it is given up to `grace` to end by itself,
// then sent SIGTERM and reaped (SIGKILL when it has not ended a few seconds after that). False
// when it had to be ended. A pid this process did not start, or one already reaped, is left
// alone (true).
VEL_API bool endProgram(pid_t pid, std::chrono::milliseconds grace);

}  // namespace vel
