// How large a text's glyphs are, from real font outlines. Measures are in units of the font's cap
// height, since a drawing's text height is the height of its capitals.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel::host {

struct TextInk {
  double advance = 0;                             // pen travel along the baseline
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box from the start of the baseline
  bool hasInk = false;
  double descent = 0;  // the font's descent below the baseline (positive), for "bottom" alignment
};

class VEL_API TextMeasurer {
 public:
  virtual ~TextMeasurer();
  // fontFile as a text style names it ("simsun.ttf", "txt.shx", "C:\Fonts\arial.ttf").
  virtual TextInk measure(const std::string& fontFile, std::u16string_view text) = 0;
};

// FreeType over the fonts fontconfig knows: the style's font file when an installed font has that
// file name, else "WenQuanYi Micro Hei" (SHX fonts always); characters the chosen font lacks
// are measured in the fallback font.
VEL_API TextMeasurer& fontTextMeasurer();

}  // namespace vel::host
