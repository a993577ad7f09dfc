/*
 * Points a font family name at Chinese-capable faces through fontconfig, and makes FLTK's
 * Helvetica faces use that family.
 */
#include "vel/platform/fltk/fltk_fonts.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <string>

#include "vel/platform/text.h"

namespace vel {

// Loads an in-memory fontconfig alias that binds the family to three CJK families in order of
// preference.
void mapFontFamilyToCjk(const Text& family) {
  std::string config =
      "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
      "<alias binding=\"same\"><family>" +
      toUtf8(family) +
      "</family><prefer><family>WenQuanYi Micro Hei</family><family>Noto Sans CJK SC</family>"
      "<family>AR PL UMing CN</family></prefer></alias></fontconfig>";
  FcInit();
  FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                 reinterpret_cast<const FcChar8*>(config.c_str()), FcFalse);
}

void useFontFamilyEverywhere(const Text& family) {
  mapFontFamilyToCjk(family);
  // Static because Fl::set_font keeps the pointer it is given. The leading " " and "B" are FLTK's
  // prefixes for the plain and bold faces.
  static std::string plain, bold;
  plain = " " + toUtf8(family);
  bold = "B" + toUtf8(family);
  Fl::set_font(FL_HELVETICA, plain.c_str());
  Fl::set_font(FL_HELVETICA_BOLD, bold.c_str());
}

}  // namespace vel
