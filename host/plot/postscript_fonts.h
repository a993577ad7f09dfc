// cairo's PostScript output splits one font into several subsets (Latin glyphs in one, CJK in
// another) that all carry the same /FontName. A distiller then takes them for one font and turns
// the glyphs of the clashing subset into bitmaps, which drop out of the PDF's text layer. Giving
// every subset its own name keeps all glyphs vector and searchable.
#pragma once

#include <filesystem>
#include <string>

#include "vel/automation.h"

namespace vel::host {

// The PostScript text with each "/FontName /X def" line renamed to "/FontName /X_N def", N
// counting from 1 through the file.
VEL_API std::string uniquePostScriptFontNames(std::string postscript);

// The same, applied to a file in place.
VEL_API void giveFontsOwnNames(const std::filesystem::path& file);

}  // namespace vel::host
