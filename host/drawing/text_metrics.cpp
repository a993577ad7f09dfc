#include "host/drawing/text_metrics.h"
#include "vel/platform/ascii.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace vel::host {

TextMeasurer::~TextMeasurer() = default;

namespace {

std::string lowerBaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return ascii::toLower(slash == std::string::npos ? path : path.substr(slash + 1));
}

class FontMeasurer : public TextMeasurer {
 public:
  FontMeasurer() { FT_Init_FreeType(&library_); }
  // Kept for the life of the process: faces are shared by every document.

  GlyphRun layout(const std::string& fontFile, std::u16string_view text) {
    std::lock_guard lock(mutex_);
    GlyphRun run;
    eachGlyph(fontFile, text, [&](Face* face, FT_UInt glyph, char32_t cp) {
      if (!face) {
        run.advance += kNoFontAdvance;
        return;
      }
      run.glyphs.push_back({face->face, glyph, run.advance, cp});
      run.advance += face->face->glyph->metrics.horiAdvance * face->scale;
    });
    return run;
  }

  double emInCaps(void* ftFace) {
    std::lock_guard lock(mutex_);
    for (const auto& [path, f] : faces_)
      if (f.face == ftFace) return f.face->units_per_EM * f.scale;
    return 1 / 0.7;
  }

  TextInk measure(const std::string& fontFile, std::u16string_view text) override {
    std::lock_guard lock(mutex_);
    TextInk ink;
    if (Face* primary = faceFor(fontFile))
      ink.descent = primary->descent;
    else if (Face* fallback = fallbackFace())
      ink.descent = fallback->descent;
    eachGlyph(fontFile, text, [&](Face* face, FT_UInt, char32_t) {
      if (!face) {
        ink.advance += kNoFontAdvance;
        return;
      }
      const FT_Glyph_Metrics& m = face->face->glyph->metrics;
      double s = face->scale;
      if (m.width > 0 && m.height > 0) {
        double x0 = ink.advance + m.horiBearingX * s, x1 = x0 + m.width * s;
        double y1 = m.horiBearingY * s, y0 = y1 - m.height * s;
        if (!ink.hasInk) {
          ink.minX = x0, ink.maxX = x1, ink.minY = y0, ink.maxY = y1;
          ink.hasInk = true;
        } else {
          ink.minX = std::min(ink.minX, x0), ink.maxX = std::max(ink.maxX, x1);
          ink.minY = std::min(ink.minY, y0), ink.maxY = std::max(ink.maxY, y1);
        }
      }
      ink.advance += m.horiAdvance * s;
    });
    return ink;
  }

 private:
  // Without any font a character still takes an average capital's advance.
  static constexpr double kNoFontAdvance = 0.8;

  // Each character of the text with the face that has its glyph (the style's font, else the
  // fallback), the glyph loaded unscaled into the face; the face is null when there is no font
  // at all. Called with the lock held.
  template <class Step>
  void eachGlyph(const std::string& fontFile, std::u16string_view text, Step&& step) {
    Face* primary = faceFor(fontFile);
    Face* fallback = fallbackFace();
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t cp = text[i];
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size())
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
      Face* face = primary;
      FT_UInt glyph = face ? FT_Get_Char_Index(face->face, cp) : 0;
      if (!glyph && fallback) {
        face = fallback;
        glyph = FT_Get_Char_Index(face->face, cp);
      }
      if (!face) {
        step(nullptr, 0, cp);
        continue;
      }
      if (FT_Load_Glyph(face->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
      step(face, glyph, cp);
    }
  }

  struct Face {
    FT_Face face = nullptr;
    double scale = 1;  // font units to cap heights
    double descent = 0;
  };

  Face* open(const std::string& path) {
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second.face ? &it->second : nullptr;
    Face f;
    if (FT_New_Face(library_, path.c_str(), 0, &f.face) == 0) {
      double cap = 0;
      if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
          os2 && os2->version >= 2 && os2->sCapHeight > 0) {
        cap = os2->sCapHeight;
      }
      FT_UInt h = FT_Get_Char_Index(f.face, 'H');
      if (cap <= 0 && h && FT_Load_Glyph(f.face, h, FT_LOAD_NO_SCALE) == 0)
        cap = f.face->glyph->metrics.horiBearingY;
      if (cap <= 0) cap = f.face->units_per_EM * 0.7;
      f.scale = 1.0 / cap;
      f.descent = std::abs(static_cast<double>(f.face->descender)) * f.scale;
    } else {
      f.face = nullptr;
    }
    auto& stored = faces_[path] = f;
    return stored.face ? &stored : nullptr;
  }

  // Installed font files by lower-case file name, listed once.
  const std::map<std::string, std::string>& installed() {
    if (!listed_) {
      listed_ = true;
      FcInit();
      FcPattern* pattern = FcPatternCreate();
      FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
      if (FcFontSet* set = FcFontList(nullptr, pattern, os)) {
        for (int i = 0; i < set->nfont; ++i) {
          FcChar8* file = nullptr;
          if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            files_.emplace(lowerBaseName(reinterpret_cast<const char*>(file)),
                           reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
      }
      FcObjectSetDestroy(os);
      FcPatternDestroy(pattern);
    }
    return files_;
  }

  Face* faceFor(const std::string& fontFile) {
    std::string name = lowerBaseName(fontFile);
    if (name.size() > 4 && name.ends_with(".shx")) return fallbackFace();
    const auto& files = installed();
    auto it = files.find(name);
    if (it == files.end() && name.find('.') == std::string::npos) it = files.find(name + ".ttf");
    if (it != files.end())
      if (Face* f = open(it->second)) return f;
    return fallbackFace();
  }

  Face* fallbackFace() {
    if (!fallbackResolved_) {
      fallbackResolved_ = true;
      FcInit();
      FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
      FcConfigSubstitute(nullptr, p, FcMatchPattern);
      FcDefaultSubstitute(p);
      FcResult result;
      if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
          fallbackPath_ = reinterpret_cast<const char*>(file);
        FcPatternDestroy(m);
      }
      FcPatternDestroy(p);
    }
    return fallbackPath_.empty() ? nullptr : open(fallbackPath_);
  }

  FT_Library library_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, Face> faces_;
  std::map<std::string, std::string> files_;
  bool listed_ = false;
  bool fallbackResolved_ = false;
  std::string fallbackPath_;
};

}  // namespace

namespace {
FontMeasurer& fontMeasurer() {
  static FontMeasurer* measurer = new FontMeasurer;  // never destroyed: faces outlive documents
  return *measurer;
}
}  // namespace

TextMeasurer& fontTextMeasurer() {
  return fontMeasurer();
}

GlyphRun layoutGlyphs(const std::string& fontFile, std::u16string_view text) {
  return fontMeasurer().layout(fontFile, text);
}

double emInCapHeights(void* face) {
  return fontMeasurer().emInCaps(face);
}

}  // namespace vel::host
