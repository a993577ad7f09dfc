// The host's wildcard patterns, as selection filters and name lookups use them. Case-insensitive.
//   *  any run of characters (also none)     ?  any one character
//   #  one digit      @  one letter          .  one character that is neither letter nor digit
//   [abc] [a-z]  one of the set               [~abc]  one character not in the set
//   `x  the character x itself                ~pattern  (at the start) anything but the pattern
//   a,b  either pattern
#pragma once

#include <string_view>

#include "vel/automation.h"

namespace vel::host {

bool matchWildcard(std::u16string_view pattern, std::u16string_view text);

}  // namespace vel::host
