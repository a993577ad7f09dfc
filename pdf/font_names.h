// PostScript plot files whose fonts share a name. cairo's PostScript surface splits one font into
// several subsets (Latin glyphs in one, CJK in another) and writes every subset under the same
// /FontName; the PDF writer then keeps only one of them as a font and turns the glyphs of the
// others into images, which print pixelated and drop out of the text layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vel::pdf {

// The PostScript with every repeated "/FontName /Name def" line after the first renamed to a
// name the file does not use yet ("Name_1", "Name_2", ...), so that each subset is embedded as a
// font of its own. Only the name the font is embedded under changes: fonts are looked up by the
// key they are defined under, which stays. Nothing (no copy) when no name repeats.
std::optional<std::string> withUniqueFontNames(std::string_view postscript);

}  // namespace vel::pdf
