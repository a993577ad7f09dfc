// Installed fonts as fontconfig knows them: by file name, by family, and by the characters they
// cover. A font is a file and the index of a face inside it (TrueType collections hold several).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vel::host {

struct FontFace {
  std::string file;
  int index = 0;
  bool operator<(const FontFace& o) const {
    return file != o.file ? file < o.file : index < o.index;
  }
};

// The installed font whose file has this name, case ignored ("simsun.ttf" finds
// /usr/share/fonts/.../SimSun.ttf).
std::optional<FontFace> installedFontFile(std::string_view fileName);

// fontconfig's best match for a family name; some installed font whenever there is any.
std::optional<FontFace> fontForFamily(const std::string& family);

// The font fontconfig ranks first among those that have a glyph for the character.
std::optional<FontFace> fontCovering(char32_t codePoint);

}  // namespace vel::host
