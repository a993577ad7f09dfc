// Text values of a drawing: up to R2004 (AC1018) the bytes are in the $DWGCODEPAGE code page;
// from R2007 (AC1021) they are UTF-8 whatever the header says, as Chinese CAD programs keep
// writing ANSI_936 into UTF-8 files. Inside a value, \U+XXXX carries any UTF-16 unit and
// \M+nXXXX a double-byte character of code page n: 1 = 932, 2 = 950, 3 = 949, 4 = Johab (not
// converted, kept as written), 5 = 936.
#pragma once

#include <string>
#include <string_view>

#include "vel/automation.h"

namespace vel::dxf {

struct TextCodec {
  int codePage = 1252;  // Windows code page number; 65001 for UTF-8
};

// "ANSI_936" → 936; unknown or absent names give 1252, the format's default.
int codePageFromName(std::string_view dwgCodePage) noexcept;
// "AC1021" and later (and anything unrecognised that sorts after it) read as UTF-8.
bool isUtf8Version(std::string_view acadVer) noexcept;
TextCodec codecFor(std::string_view acadVer, std::string_view dwgCodePage) noexcept;

Text decodeText(std::string_view raw, const TextCodec& codec);
// Characters the code page cannot hold become \U+XXXX, so nothing is lost.
std::string encodeText(std::u16string_view text, const TextCodec& codec);

}  // namespace vel::dxf
