// A scripted install without windows: the wizard's checks, copy, shortcut and messages (message
// boxes print on stderr), the licence taken as accepted.
#pragma once

#include <chrono>
#include <filesystem>

namespace vel::setup {

// The exit status: 0 only after a complete install.
int runUnattended(const std::filesystem::path& programFile, const std::filesystem::path& folder,
                  std::chrono::milliseconds pace);

}  // namespace vel::setup
