// How large a text's glyphs are, from real font outlines. Measures are in units of the font's cap
// height, since a drawing's text height is the height of its capitals.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

struct TextInk {
  double advance = 0;                             // pen travel along the baseline
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box from the start of the baseline
  bool hasInk = false;
  double descent = 0;  // the font's descent below the baseline (positive), for "bottom" alignment
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer();
  // fontFile as a text style names it ("simsun.ttf", "txt.shx", "C:\Fonts\arial.ttf").
  virtual TextInk measure(const std::string& fontFile, std::u16string_view text) = 0;
};

// Glyphs of a text as the plotter draws them, laid out with the same fonts and advances the
// measurer uses, so that what is plotted fills the box the host reports. Positions are in cap
// heights along the baseline; `face` is the FreeType face (FT_Face) that holds the glyph.
struct PlacedGlyph {
  void* face = nullptr;
  unsigned index = 0;
  double x = 0;
  char32_t codePoint = 0;
};
struct GlyphRun {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0;
};
GlyphRun layoutGlyphs(const std::string& fontFile, std::u16string_view text);
// How many cap heights the face's em square measures: the font size that gives a text its height.
double emInCapHeights(void* face);

// FreeType over the fonts fontconfig knows: the style's font file when an installed font has that
// file name, else "WenQuanYi Micro Hei" (SHX fonts always); characters the chosen font lacks
// are measured in the fallback font.
TextMeasurer& fontTextMeasurer();

}  // namespace vel::host
