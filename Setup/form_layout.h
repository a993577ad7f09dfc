// The wizard window's controls as the form designer placed them: kind, parent, place in twips,
// font and design-time text. The view builds its widgets from this table; the model changes
// only visibility, enabling and texts.
#pragma once

#include <span>
#include <string_view>

#include "Setup/cipher.h"

namespace vel::setup {

enum class ControlKind {
  kFrame,
  kHeaderBand,
  kLabel,
  kButton,
  kOption,
  kTextBox,
  kLicenceBox,
  kPicture
};

struct FontSpec {
  double points = 9;  // the window's font: 宋体 9 pt
  bool bold = false;
};

struct ControlLayout {
  std::string_view name;
  ControlKind kind;
  std::string_view parent;       // empty: the window
  int left, top, width, height;  // twips, relative to the parent
  FontSpec font;
  std::u16string_view text;
  bool enabled = true;
};

inline constexpr int kClientWidthTwips = 7560;
inline constexpr int kClientHeightTwips = 5430;

// Parents come before their children.
std::span<const ControlLayout> form1Layout();

// Twips to pixels at 96 dots per inch (15 twips a pixel).
constexpr int twipsToPixels(int twips) {
  return twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15);
}

}  // namespace vel::setup
