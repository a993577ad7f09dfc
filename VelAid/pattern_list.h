// Whether a name matches any pattern of a list, without regard to letter case: both sides are
// lower-cased, and empty patterns are passed over.
#pragma once

#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::aid {

bool matchesAnyPattern(std::u16string_view name, const std::vector<Text>& patterns);

}  // namespace vel::aid
