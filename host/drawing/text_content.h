// What a text shows, as opposed to how it is written: the %% codes of single-line texts and the
// inline format codes of multi-line texts reduced to characters and the few looks that change
// where glyphs go (height, width, slant, stacks, paragraph alignment).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::host {

// %%c diameter, %%d degree, %%p plus-minus, %%% percent, %%nnn the character nnn, \U+XXXX the
// character XXXX; the underline and overline toggles %%u/%%o show nothing.
Text plainSingleLine(std::u16string_view text);

// Characters set in a square em box: CJK ideographs and punctuation, kana, hangul, full-width
// forms. A line may break before and after them.
bool isWideCharacter(char32_t c);

// A stacked fraction or tolerance (\Supper/lower; \Supper#lower; \Supper^lower;).
struct MTextStack {
  Text upper, lower;
  char16_t kind = u'/';  // '/' over a bar, '#' diagonal, '^' tolerance (no bar)
};

// Characters sharing one look, or one stack.
struct MTextSpan {
  Text text;
  std::optional<MTextStack> stack;
  double height = 1;       // in MTEXT heights (\H)
  double widthFactor = 1;  // times the style's (\W)
  double oblique = 0;      // degrees (\Q)
};

struct MTextParagraph {
  enum class Align { ByAttachment, Left, Centre, Right };
  Align align = Align::ByAttachment;
  std::vector<MTextSpan> spans;
};

// \P, \N (column break), \X and line feeds end paragraphs; {…} scopes the looks; \f \C \c \T \A
// \L \l \O \o \K \k and the paragraph codes \p…; show nothing (a paragraph's q alignment is kept).
// textHeight turns absolute \H heights into factors (0: they are ignored).
std::vector<MTextParagraph> parseMText(std::u16string_view text, double textHeight);

// The paragraphs as plain lines, stacks written a/b.
std::vector<Text> plainMTextLines(std::u16string_view text);

}  // namespace vel::host
