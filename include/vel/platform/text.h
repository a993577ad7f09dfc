// Text services: the system ANSI code page and conversions across it, UTF-8, case-insensitive
// comparison by Unicode case folding, and the runtime's small text helpers the kernel relies on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel {

// The ANSI code page: VELORA_ACP when set to a number, else the locale's character set
// (GBK/GB18030 locales give 936, UTF-8 and the plain C locale 65001). Read once and cached;
// refreshAnsiCodePage() reads again (tests change VELORA_ACP).
VEL_API int ansiCodePage();
VEL_API void refreshAnsiCodePage();

// Conversions through the ANSI code page. Characters the code page cannot hold become "?", as the
// system's default character; bytes that are not valid in it become U+FFFD.
VEL_API Text fromAnsi(std::string_view bytes);
VEL_API AnsiText toAnsi(std::u16string_view text);
// The same for an explicit Windows code page number (936, 1252, 65001, ...); unknown numbers are
// runtime error 5.
VEL_API Text fromCodePage(std::string_view bytes, int codePage);
VEL_API std::string toCodePage(std::u16string_view text, int codePage);
// What the two conversions above would silently replace, for files that must be written back as
// they were read: the offset of the first byte sequence that is not valid in the code page, and
// the index of the first UTF-16 unit of a character it cannot hold (a lone surrogate counts);
// nullopt when there is none. 1200 and 1201 are UTF-16 LE and BE, without a byte-order mark.
VEL_API std::optional<std::size_t> firstInvalidBytes(std::string_view bytes, int codePage);
VEL_API std::optional<std::size_t> firstUnmappable(std::u16string_view text, int codePage);

VEL_API Text fromUtf8(std::string_view utf8);
VEL_API std::string toUtf8(std::u16string_view text);

// Unicode default case folding, so "ａ" and "Ａ", "ß" and "SS" compare equal as the host does.
VEL_API int compareIgnoreCase(std::u16string_view a, std::u16string_view b);
VEL_API bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);
VEL_API Text foldCase(std::u16string_view text);
VEL_API Text toUpper(std::u16string_view text);
// The runtime's LCase: Unicode lower case, independent of the locale.
VEL_API Text toLower(std::u16string_view text);

// The runtime's Trim: removes spaces (U+0020 only) at both ends.
VEL_API Text trimSpaces(std::u16string_view text);
// The runtime's Split: an empty text gives an empty array (upper bound -1); otherwise the pieces
// between separators, empty pieces included. An empty separator gives the whole text.
VEL_API std::vector<Text> splitText(std::u16string_view text, std::u16string_view separator);

// The characters of a UTF-16 text, surrogate pairs joined; a surrogate without its partner is
// U+FFFD, never a code point that is no character.
VEL_API std::u32string codePoints(std::u16string_view text);
// Cells a character takes on a terminal, by Unicode's properties: none for controls, combining
// and enclosing marks, format characters and the vowels and finals of decomposed Hangul; two for
// East Asian wide and fullwidth characters and emoji shown as pictures; one for the rest.
VEL_API int displayColumns(char32_t c);
VEL_API std::size_t displayColumns(std::u16string_view text);

}  // namespace vel
