// Which profile `velora tidy` reads. A profile named with a folder is the file named; a bare file
// name is looked for in the working folder first, where a user who names a file expects it, and
// then in the settings folder, where the profile rules put a bare name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel::app {

struct ProfileChoice {
  std::filesystem::path path;                 // the file found, absolute; empty when none was
  std::vector<std::filesystem::path> looked;  // every place looked, in order
};

// `given` in the terminal's code page, as on the command line.
ProfileChoice findTidyProfile(const std::string& given);

}  // namespace vel::app
