// How large a text's glyphs are and where they go, from real font outlines. Glyph space: x the
// pen travel along the baseline, y upwards, both in text heights (1 is the text's height).
//
// A text height maps onto a font by the style's kind, as the CAD host sets text:
// - SHX styles (the font file ends in .shx, or names no file type and no such TrueType font is
//   installed): Latin capitals are as high as the text; Chinese, Japanese and Korean characters
//   (the big font's) fill an em box as high as the text, and as wide at width factor 1. Without a
//   big font the CJK characters the stand-in supplies are sized the same way. Installed fonts
//   stand in for the SHX files (shx_fonts.h).
// - TrueType styles: the font is scaled so that its capitals are as high as the text, and every
//   character, CJK included, takes that scale.
// Characters the style's font lacks come from a font fontconfig finds covering them, sized as
// their own capitals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

// A text style's fonts as the STYLE table names them.
struct TextFont {
  std::string fontFile;     // 3: "txt.shx", "simsun.ttf", "C:\Fonts\arial.ttf"
  std::string bigFontFile;  // 4: "gbcbig.shx", or empty
};

struct TextInk {
  double advance = 0;                             // pen travel along the baseline
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // ink box from the start of the baseline
  bool hasInk = false;
  double descent = 0;  // the font's descent below the baseline (positive), for "bottom" alignment
};

// One glyph of a laid-out text. `face` is the FreeType face (FT_Face) that holds it, drawn at a
// font size of `em` text heights with its origin at (x, y); the ink box is relative to the origin.
// A character no installed font has keeps its advance and has no face.
struct PlacedGlyph {
  void* face = nullptr;
  unsigned index = 0;
  double x = 0, y = 0;
  double em = 1;
  char32_t codePoint = 0;
  double advance = 0;
  double inkMinX = 0, inkMinY = 0, inkMaxX = 0, inkMaxY = 0;
  bool hasInk = false;
};

struct GlyphRun {
  std::vector<PlacedGlyph> glyphs;
  double advance = 0;
  double descent = 0;  // the style's main font below the baseline (positive)

  // The ink and advance of glyphs [from, to), measured from glyph `from`'s origin.
  TextInk ink(size_t from, size_t to) const;
  TextInk ink() const { return ink(0, glyphs.size()); }
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer();
  virtual GlyphRun layout(const TextFont& font, std::u16string_view text) = 0;
  TextInk measure(const TextFont& font, std::u16string_view text) {
    return layout(font, text).ink();
  }
};

// FreeType over the fonts fontconfig knows; faces are kept for the life of the process.
TextMeasurer& fontTextMeasurer();

GlyphRun layoutGlyphs(const TextFont& font, std::u16string_view text);

}  // namespace vel::host
