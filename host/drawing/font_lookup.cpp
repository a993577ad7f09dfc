/*
 * Answers font questions through fontconfig, every lookup under one process-wide mutex guarding
 * fontconfig calls and the static caches here. File names are listed once into a map keyed by
 * lower-cased base name; family names are matched afresh on every call; character coverage is
 * cached per code point, misses included.
 */
#include "host/drawing/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

#include "vel/platform/ascii.h"

namespace vel::host {
namespace {

// A function-local static, built on first use and shared by all three lookups.
std::mutex& lookupMutex() {
  static std::mutex m;
  return m;
}

// Nullopt when the pattern names no file; a missing index leaves the face index at 0.
std::optional<FontFace> faceOf(FcPattern* p) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  FcPatternGetInteger(p, FC_INDEX, 0, &index);
  return FontFace{reinterpret_cast<const char*>(file), index};
}

// Cuts at the last slash of either kind and lower-cases: "C:\Fonts\SimSun.TTF" gives "simsun.ttf".
std::string lowerBaseName(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return ascii::toLower(
      std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

}  // namespace

std::optional<FontFace> installedFontFile(std::string_view fileName) {
  std::lock_guard lock(lookupMutex());
  // Listed once: fonts installed while the process runs are not seen.
  static const std::map<std::string, FontFace> files = [] {
    std::map<std::string, FontFace> out;
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, os)) {
      // Only the first face of each file is kept, and emplace keeps the first file listed when two
      // share a lowered name.
      for (int i = 0; i < set->nfont; ++i)
        if (auto face = faceOf(set->fonts[i]); face && face->index == 0)
          out.emplace(lowerBaseName(face->file), *face);
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    return out;
  }();
  auto it = files.find(lowerBaseName(fileName));
  if (it == files.end()) return std::nullopt;
  return it->second;
}

std::optional<FontFace> fontForFamily(const std::string& family) {
  std::lock_guard lock(lookupMutex());
  FcInit();
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  // Fills in configured and default properties so that the match sees a complete pattern.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  std::optional<FontFace> face;
  if (FcPattern* m = FcFontMatch(nullptr, p, &result)) {
    face = faceOf(m);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return face;
}

std::optional<FontFace> fontCovering(char32_t codePoint) {
  std::lock_guard lock(lookupMutex());
  // Holds misses as nullopt too, so a character no font covers is not searched again.
  static std::map<char32_t, std::optional<FontFace>> known;
  if (auto it = known.find(codePoint); it != known.end()) return it->second;
  FcInit();
  FcPattern* p = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, codePoint);
  FcPatternAddCharSet(p, FC_CHARSET, wanted);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  std::optional<FontFace> found;
  // The sort ranks fonts but does not promise coverage, so each one's charset is checked in order
  // until one has the character.
  if (FcFontSet* sorted = FcFontSort(nullptr, p, FcFalse, nullptr, &result)) {
    for (int i = 0; i < sorted->nfont && !found; ++i) {
      FcCharSet* has = nullptr;
      if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
          FcCharSetHasChar(has, codePoint))
        found = faceOf(sorted->fonts[i]);
    }
    FcFontSetDestroy(sorted);
  }
  FcCharSetDestroy(wanted);
  FcPatternDestroy(p);
  return known[codePoint] = found;
}

}  // namespace vel::host
