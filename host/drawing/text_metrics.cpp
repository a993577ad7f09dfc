#include "host/drawing/text_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "host/drawing/font_lookup.h"
#include "host/drawing/shx_fonts.h"
#include "host/drawing/text_content.h"
#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::host {

TextMeasurer::~TextMeasurer() = default;

TextInk GlyphRun::ink(size_t from, size_t to) const {
  TextInk ink;
  ink.descent = descent;
  to = std::min(to, glyphs.size());
  if (from >= to) return ink;
  double origin = glyphs[from].x;
  for (size_t i = from; i < to; ++i) {
    const PlacedGlyph& g = glyphs[i];
    double x = g.x - origin;
    ink.advance = std::max(ink.advance, x + g.advance);
    if (!g.hasInk) continue;
    double x0 = x + g.inkMinX, x1 = x + g.inkMaxX, y0 = g.y + g.inkMinY, y1 = g.y + g.inkMaxY;
    if (!ink.hasInk) {
      ink.minX = x0, ink.maxX = x1, ink.minY = y0, ink.maxY = y1;
      ink.hasInk = true;
    } else {
      ink.minX = std::min(ink.minX, x0), ink.maxX = std::max(ink.maxX, x1);
      ink.minY = std::min(ink.minY, y0), ink.maxY = std::max(ink.maxY, y1);
    }
  }
  return ink;
}

namespace {

bool isShx(const std::string& fontFile) {
  std::string name = ascii::toLower(fontFile);
  if (name.empty() || name.ends_with(".shx")) return true;
  size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "txt" names an SHX font, unless a TrueType font of that name is installed.
  return base.find('.') == std::string::npos && !installedFontFile(base + ".ttf");
}

class FontMeasurer : public TextMeasurer {
 public:
  FontMeasurer() { FT_Init_FreeType(&library_); }

  GlyphRun layout(const TextFont& font, std::u16string_view text) override {
    std::lock_guard lock(mutex_);
    const Style& style = styleFor(font);
    GlyphRun run;
    if (style.main) run.descent = style.main->descent;
    for (char32_t cp : codePoints(text)) {
      run.glyphs.push_back(place(style, cp, run.advance));
      run.advance += run.glyphs.back().advance;
    }
    return run;
  }

 private:
  // Without any font a character still takes an average capital's advance.
  static constexpr double kNoFontAdvance = 0.8;

  struct Face {
    FT_Face face = nullptr;
    double capScale = 1;  // font units to text heights when capitals are as high as the text
    double emScale = 1;   // font units to text heights when the em box is as high as the text
    double emBottom = 0;  // where that em box starts below the baseline, in font units
    double descent = 0;   // in text heights, at capScale
  };
  struct Style {
    bool shx = false;
    Face* main = nullptr;  // Latin and everything else
    Face* big = nullptr;   // CJK
  };

  PlacedGlyph place(const Style& style, char32_t cp, double x) {
    bool wide = isWideCharacter(cp);
    Face* preferred = wide && style.big ? style.big : style.main;
    Face* other = preferred == style.main ? style.big : style.main;
    Face* face = nullptr;
    FT_UInt index = 0;
    auto has = [&](Face* f) {
      if (f && (index = FT_Get_Char_Index(f->face, cp))) face = f;
      return face != nullptr;
    };
    // Asking fontconfig is the slow path, so it comes last.
    if (!has(preferred) && !has(other) && !has(coveringFace(cp)))
      face = preferred;  // its "missing" glyph, rather than nothing
    PlacedGlyph g;
    g.x = x;
    g.codePoint = cp;
    if (!face || FT_Load_Glyph(face->face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
      g.advance = kNoFontAdvance;
      return g;
    }
    double scale = face->capScale;
    if (style.shx && wide) {
      scale = face->emScale;
      g.y = -face->emBottom * scale;
    }
    const FT_Glyph_Metrics& m = face->face->glyph->metrics;
    g.face = face->face;
    g.index = index;
    g.em = face->face->units_per_EM * scale;
    g.advance = m.horiAdvance * scale;
    if (m.width > 0 && m.height > 0) {
      g.hasInk = true;
      g.inkMinX = m.horiBearingX * scale;
      g.inkMaxX = g.inkMinX + m.width * scale;
      g.inkMaxY = m.horiBearingY * scale;
      g.inkMinY = g.inkMaxY - m.height * scale;
    }
    return g;
  }

  const Style& styleFor(const TextFont& font) {
    std::string key = ascii::toLower(font.fontFile) + '\n' + ascii::toLower(font.bigFontFile);
    auto it = styles_.find(key);
    if (it != styles_.end()) return it->second;
    Style s;
    s.shx = isShx(font.fontFile);
    if (s.shx) {
      ShxStandIns standIns = shxStandIns(font.fontFile, font.bigFontFile);
      s.main = open(standIns.main);
      s.big = open(standIns.big);
    } else {
      s.main = open(installedFontFile(font.fontFile));
      if (!s.main) s.main = open(missingTrueTypeStandIn());
    }
    if (!s.main) s.main = s.big;
    return styles_[key] = s;
  }

  Face* coveringFace(char32_t cp) { return open(fontCovering(cp)); }

  Face* open(const std::optional<FontFace>& font) {
    if (!font) return nullptr;
    auto it = faces_.find(*font);
    if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
    Face f;
    if (FT_New_Face(library_, font->file.c_str(), font->index, &f.face) == 0) {
      double upem = f.face->units_per_EM;
      double cap = 0;
      if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
          os2 && os2->version >= 2 && os2->sCapHeight > 0) {
        cap = os2->sCapHeight;
      }
      FT_UInt h = FT_Get_Char_Index(f.face, 'H');
      if (cap <= 0 && h && FT_Load_Glyph(f.face, h, FT_LOAD_NO_SCALE) == 0)
        cap = f.face->glyph->metrics.horiBearingY;
      if (cap <= 0) cap = upem * 0.7;
      f.capScale = 1.0 / cap;
      f.emScale = 1.0 / upem;
      f.descent = std::abs(static_cast<double>(f.face->descender)) * f.capScale;
      // The em box sits so that a full-width character's ink is centred in it, as SHX big fonts
      // draw them between the baseline and the text height.
      f.emBottom = -0.12 * upem;
      FT_UInt guo = FT_Get_Char_Index(f.face, U'\u56FD');
      if (guo && FT_Load_Glyph(f.face, guo, FT_LOAD_NO_SCALE) == 0) {
        const FT_Glyph_Metrics& m = f.face->glyph->metrics;
        f.emBottom = m.horiBearingY - m.height / 2.0 - upem / 2;
      }
    } else {
      f.face = nullptr;
    }
    auto& stored = faces_[*font] = f;
    return stored.face ? &stored : nullptr;
  }

  FT_Library library_ = nullptr;
  std::mutex mutex_;
  std::map<FontFace, Face> faces_;
  std::map<std::string, Style> styles_;
};

FontMeasurer& fontMeasurer() {
  static FontMeasurer* measurer = new FontMeasurer;  // never destroyed: faces outlive documents
  return *measurer;
}

}  // namespace

TextMeasurer& fontTextMeasurer() {
  return fontMeasurer();
}

GlyphRun layoutGlyphs(const TextFont& font, std::u16string_view text) {
  return fontMeasurer().layout(font, text);
}

}  // namespace vel::host
