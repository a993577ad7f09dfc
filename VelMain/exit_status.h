// The exit statuses of every velora command, so that scripts can tell "it failed" from "I asked
// it wrongly" whatever the command.
#pragma once

namespace vel::app {

// Plain ints, as commands and main return them.
inline constexpr int kExitDone = 0;        // everything asked for got through (and --help)
inline constexpr int kExitFailed = 1;      // a drawing, frame or tool did not get through, or
                                           // nothing was found to do
inline constexpr int kExitWrongUsage = 2;  // the command line does not parse or an option's value
                                           // is refused

// The same three lines, as `velora --help` shows them at its foot.
inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 1 failed (some drawing, frame or tool did not get through, or nothing "
    "was found to do); 2 wrong usage (the command line or an option's value).";

}  // namespace vel::app
