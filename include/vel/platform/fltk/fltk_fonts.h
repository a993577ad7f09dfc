// FLTK's texts in a Chinese font family name ("宋体") that fontconfig maps to an installed CJK
// font, so that Chinese prompts, captions and file names show as text and not as boxes.
#pragma once

#include "vel/automation.h"

namespace vel {

// Registers the alias from `family` to the installed CJK font with fontconfig.
void mapFontFamilyToCjk(const Text& family);

// Makes `family` the font of every FLTK text of the program (message boxes, the folder
// browser, the file chooser), mapped as above.
void useFontFamilyEverywhere(const Text& family);

}  // namespace vel
