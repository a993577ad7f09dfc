/*
 * Builds the candidate paths for a tidy profile in order and picks the first one that is a regular
 * file. Every place tried is kept in looked for reporting.
 */
#include "VelMain/commands/tidy_profile.h"

#include <system_error>

#include "vel/platform/profile_file.h"
#include "vel/platform/text.h"

namespace vel::app {

namespace fs = std::filesystem;

ProfileChoice findTidyProfile(const std::string& given) {
  Text name = fromAnsi(given);
  ProfileChoice choice;
  std::error_code ec;
  // Only a name without '/' is also tried relative to the working folder.
  if (name.find(u'/') == Text::npos) choice.looked.push_back(fs::absolute(toUtf8(name), ec));
  choice.looked.push_back(fs::absolute(profilePath(name), ec));
  for (const fs::path& place : choice.looked)
    if (fs::is_regular_file(place, ec)) {
      choice.path = place;
      break;
    }
  return choice;
}

}  // namespace vel::app
