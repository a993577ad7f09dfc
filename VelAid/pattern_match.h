// The wildcard test behind IsPattern and the file search: the whole name must be covered by the
// whole pattern, comparing character codes exactly (callers lower-case both sides first).
//   ?  any one character        *  any run of characters, also none     #  one digit 0-9
//   [list]  one character of the list: single characters and ranges such as a-z; a "-" first or
//           last stands for itself, and [ ? # * are ordinary inside the brackets
//   [!list] one character not in the list
// A pattern with a "[" that is never closed, or a range whose bounds are reversed, is malformed
// and matches no name.
#pragma once

#include <string_view>

namespace vel::aid {

bool matchesPattern(std::u16string_view name, std::u16string_view pattern);

}  // namespace vel::aid
