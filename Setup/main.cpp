// Setup: opens the wizard, or installs without windows with --unattended --folder DIR.
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "Setup/session.h"
#include "Setup/unattended.h"

namespace {

int usage() {
  std::cerr << "usage: Setup                             the installation wizard\n"
               "       Setup --unattended --folder DIR  install into DIR without windows\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool unattended = false;
  std::optional<std::string> folder;
  // Tests shorten the copy's pace; the shipped wizard keeps 800 ms per file.
  std::chrono::milliseconds pace(800);
  std::optional<std::chrono::milliseconds> unattendedPace;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--unattended") {
      unattended = true;
    } else if (arg == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (arg == "--test-pace-ms" && i + 1 < argc) {
      pace = std::chrono::milliseconds(std::stol(argv[++i]));
      unattendedPace = pace;
    } else {
      return usage();
    }
  }
  if (unattended) {
    if (!folder) return usage();
    // A scripted install has nobody watching the bar, so it copies without the pace.
    return vel::setup::runUnattended(vel::setup::ownProgramFile(), *folder,
                                     unattendedPace.value_or(std::chrono::milliseconds(0)));
  }
  if (folder) return usage();
  std::cerr << "Setup: the wizard needs a display\n";
  return 1;
}
