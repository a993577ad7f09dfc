// The name a mistyped one was most likely meant to be, for "did you mean plot?".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel::app {

// The candidate closest to `given` by edits (insert, delete, replace, or swap of two neighbouring
// characters), when close enough to be a slip: at most one edit for names of up to four
// characters, two beyond. Ties go to the earlier candidate.
std::optional<std::string> nearestName(const std::string& given,
                                       const std::vector<std::string>& candidates);

}  // namespace vel::app
