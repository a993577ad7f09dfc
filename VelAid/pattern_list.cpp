/*
 * Lower-cases the name once and each pattern as it is tried, stopping at the first non-empty
 * pattern that matches.
 */
#include "VelAid/pattern_list.h"

#include "VelAid/pattern_match.h"
#include "vel/platform/text.h"

namespace vel::aid {

bool matchesAnyPattern(std::u16string_view name, const std::vector<Text>& patterns) {
  Text lowerName = toLower(name);
  for (const Text& pattern : patterns) {
    if (pattern.empty()) continue;
    if (matchesPattern(lowerName, toLower(pattern))) return true;
  }
  // An empty list, or one with only empty patterns, matches no name.
  return false;
}

}  // namespace vel::aid
