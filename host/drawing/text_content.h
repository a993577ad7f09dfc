// What a text shows, as opposed to how it is written: the %% codes of single-line texts and the
// inline format codes of multi-line texts reduced to plain characters.
#pragma once

#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

// %%c diameter, %%d degree, %%p plus-minus, %%% percent, %%nnn the character nnn; the
// underline and overline toggles %%u/%%o show nothing.
Text plainSingleLine(std::u16string_view text);

// The lines of a multi-line text (\P and real line breaks), with groups, font, height, width,
// colour and alignment codes removed, \~ as a space and stacked fractions (\Sa^b;) as a/b.
std::vector<Text> plainMTextLines(std::u16string_view text);

}  // namespace vel::host
