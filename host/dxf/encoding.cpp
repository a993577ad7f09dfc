/*
 * Converts DXF text values between file bytes and the program's UTF-16 Text. codecFor picks UTF-8
 * or a Windows code page from $ACADVER and $DWGCODEPAGE. decodeText splits a value at \U+ and \M+
 * escapes, converting each plain stretch with that code page and each escape on its own.
 * encodeText goes the other way and escapes only the characters the code page cannot carry. Pure
 * ASCII stretches never reach the converters.
 */
#include "host/dxf/encoding.h"

#include <charconv>

#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

// Value of one hex digit of either case; -1 for anything else, which hex4 passes on.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at s[at]; -1 when they are not there.
int hex4(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return -1;
  int v = 0;
  for (size_t i = 0; i < 4; ++i) {
    int d = hexDigit(s[at + i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Maps the n of \M+n to a code page; 0 makes decodeText leave the escape as written.
int mifCodePage(char n) {
  switch (n) {
    case '1':
      return 932;
    case '2':
      return 950;
    case '3':
      return 949;
    case '5':
      return 936;
    default:
      return 0;  // 4 is Johab, which the code page services do not convert
  }
}

// A run with no byte of 0x80 or above is copied one byte per unit, with no converter call.
Text decodePlain(std::string_view bytes, int codePage) {
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return Text(bytes.begin(), bytes.end());
  return codePage == 65001 ? fromUtf8(bytes) : fromCodePage(bytes, codePage);
}

}  // namespace

// The digits after the last underscore must parse whole. "ANSI_936  " gives 936. "ANSI_93x", a
// name with no underscore, or a number missing from the list below all give 1252.
int codePageFromName(std::string_view name) noexcept {
  // ANSI_936, also seen as "ansi_936" and with trailing spaces.
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  size_t us = name.rfind('_');
  if (us == std::string_view::npos) return 1252;
  int cp = 0;
  auto digits = name.substr(us + 1);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp);
  if (ec != std::errc() || p != digits.data() + digits.size()) return 1252;
  switch (cp) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
      return cp;
    default:
      return 1252;
  }
}

// Compares the first six characters as strings: "AC1018" sorts before "AC1021" and reads as code
// page text, while "AC1032" sorts after it and reads as UTF-8.
bool isUtf8Version(std::string_view v) noexcept {
  // Version names are "AC10" plus two digits and compare in order; absent means R12 or older.
  return v.size() >= 6 && v.starts_with("AC") && v.substr(0, 6) >= "AC1021";
}

TextCodec codecFor(std::string_view acadVer, std::string_view dwgCodePage) noexcept {
  return TextCodec{isUtf8Version(acadVer) ? 65001 : codePageFromName(dwgCodePage)};
}

Text decodeText(std::string_view raw, const TextCodec& codec) {
  // Without any backslash, the whole value is one plain stretch.
  size_t esc = raw.find('\\');
  if (esc == std::string_view::npos) return decodePlain(raw, codec.codePage);
  Text out;
  size_t start = 0;
  for (size_t i = esc; i < raw.size(); ++i) {
    // A backslash not followed by a kind letter and '+' stays in the text as it is.
    if (raw[i] != '\\' || i + 3 > raw.size() || raw[i + 2] != '+') continue;
    char kind = raw[i + 1];
    if (kind == 'U' || kind == 'u') {
      int v = hex4(raw, i + 3);
      if (v < 0) continue;
      out += decodePlain(raw.substr(start, i - start), codec.codePage);
      out += static_cast<char16_t>(v);
      // \U+XXXX is seven characters: this step and the loop's ++i move past them, and start marks
      // the byte after.
      i += 6;
      start = i + 1;
    } else if (kind == 'M' || kind == 'm') {
      if (i + 4 > raw.size()) continue;
      int cp = mifCodePage(raw[i + 3]);
      int v = hex4(raw, i + 4);
      if (cp == 0 || v < 0) continue;
      // The four hex digits are the character's bytes, lead byte first; a zero lead byte makes it
      // a single byte.
      char pair[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
      Text ch = fromCodePage(std::string_view(pair, v >> 8 ? 2 : 1), cp);
      out += decodePlain(raw.substr(start, i - start), codec.codePage);
      out += ch;
      i += 7;
      start = i + 1;
    }
  }
  out += decodePlain(raw.substr(start), codec.codePage);
  return out;
}

std::string encodeText(std::u16string_view text, const TextCodec& codec) {
  if (codec.codePage == 65001) return toUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    std::u16string_view one = text.substr(i, 1);
    std::string bytes = toCodePage(one, codec.codePage);
    // The code page substitutes "?" for what it cannot hold; a round trip tells them apart.
    if (bytes != "?" && fromCodePage(bytes, codec.codePage) == one) {
      out += bytes;
    } else {
      // Writes the four nibbles, high first: 0x4E2D gives \U+4E2D.
      static const char* kHex = "0123456789ABCDEF";
      out += "\\U+";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
  return out;
}

}  // namespace vel::dxf
