// Where the glyphs of an SHX text style come from. SHX files are the CAD vendor's and are not
// shipped, so installed fonts stand in for them; text_metrics.cpp sizes the stand-ins at SHX
// metrics (capitals as high as the text, a big font's characters in an em box as high as the
// text). This is the one place that decides what stands in for an SHX font: a folder of real SHX
// files given by the user would be looked up here first, by the style's file names.
#pragma once

#include <optional>
#include <string_view>

#include "host/drawing/font_lookup.h"

namespace vel::host {

struct ShxStandIns {
  std::optional<FontFace> main;  // Latin, digits, symbols: a narrow sans (fonts-dejavu-extra)
  std::optional<FontFace> big;   // Chinese, Japanese, Korean: WenQuanYi (fonts-wqy-microhei)
};

// mainFont and bigFont as the style names them ("gbenor.shx", "gbcbig.shx"; bigFont may be
// empty). Today every SHX style gets the same stand-ins.
ShxStandIns shxStandIns(std::string_view mainFont, std::string_view bigFont);

// The font for characters of a TrueType style whose font file is not installed: WenQuanYi, so
// that Chinese labels in styles such as simsun.ttf still show.
std::optional<FontFace> missingTrueTypeStandIn();

}  // namespace vel::host
