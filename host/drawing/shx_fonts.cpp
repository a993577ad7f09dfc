#include "host/drawing/shx_fonts.h"

namespace vel::host {

namespace {
constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
// SHX Latin fonts are narrow single-stroke letters; a condensed sans keeps their line lengths.
constexpr const char* kLatinFamily = "DejaVu Sans Condensed";
}  // namespace

ShxStandIns shxStandIns(std::string_view, std::string_view) {
  static const ShxStandIns standIns{fontForFamily(kLatinFamily), fontForFamily(kCjkFamily)};
  return standIns;
}

std::optional<FontFace> missingTrueTypeStandIn() {
  static const std::optional<FontFace> face = fontForFamily(kCjkFamily);
  return face;
}

}  // namespace vel::host
