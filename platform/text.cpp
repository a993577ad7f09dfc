/*
 * Converts between UTF-16 Text, UTF-8 and Windows code-page bytes through ICU, and offers case
 * folding, case mapping, trimming, splitting and terminal column counts on UTF-16 text. The ANSI
 * code page is read once from VELORA_ACP or the environment's locale charset and cached until
 * refreshAnsiCodePage clears it; fromAnsi and toAnsi convert with it. icuName turns a code page
 * number into an ICU converter name, and openConverter wraps the converter so it closes on scope
 * exit, raising Failure for an unknown number or one ICU cannot open. fromCodePage and toCodePage
 * send 65001 straight to the UTF-8 routines without a converter.
 */
#include "vel/platform/text.h"
#include "vel/platform/ascii.h"

#include <langinfo.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <locale.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

namespace vel {
namespace {

// Zero means not read yet; ansiCodePage fills it on first use.
std::atomic<int> cachedCodePage{0};

// Matching is done on the upper-cased charset, so "gbk" becomes "GBK" and gives 936; a null or
// unlisted charset falls back to 65001.
int codePageFromCharset(const char* charset) {
  if (!charset) return 65001;
  std::string cs = ascii::toUpper(charset);
  if (cs == "GBK" || cs == "GB2312" || cs == "GB18030" || cs == "CP936") return 936;
  if (cs == "BIG5" || cs == "BIG5-HKSCS" || cs == "CP950") return 950;
  if (cs == "EUC-JP" || cs == "SHIFT_JIS" || cs == "SJIS" || cs == "CP932") return 932;
  if (cs == "EUC-KR" || cs == "CP949") return 949;
  if (cs == "ISO-8859-1" || cs == "CP1252") return 1252;
  if (cs == "KOI8-R" || cs == "CP1251") return 1251;
  // UTF-8, and ASCII: no Windows system has ASCII as its ANSI code page.
  return 65001;
}

// VELORA_ACP counts only as a whole positive decimal number: "936" is used, while "936x" (end not
// at the terminator) and "0" fall through to the locale.
int readCodePage() {
  if (const char* forced = std::getenv("VELORA_ACP")) {
    char* end = nullptr;
    long cp = std::strtol(forced, &end, 10);
    if (end != forced && *end == '\0' && cp > 0) return static_cast<int>(cp);
  }
  // The process locale may never have been set from the environment; ask the environment's one.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  // Used when the environment's locale cannot be created.
  int cp = 65001;
  if (loc) {
    cp = codePageFromCharset(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
  }
  return cp;
}

// ICU converter names for Windows code page numbers.
std::string icuName(int codePage) {
  // Every number codePageFromCharset can return has a name here; 1250 to 1258 are built as
  // "windows-1250" and so on, and an unlisted number gives an empty name.
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 936:
      return "windows-936-2000";
    case 932:
      return "ibm-943_P15A-2003";  // Shift-JIS as Windows writes it
    case 949:
      return "windows-949-2000";
    case 950:
      return "windows-950-2000";
    case 54936:
      return "GB18030";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 20127:
      return "US-ASCII";
    case 28591:
      return "ISO-8859-1";
    default:
      if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
      if (codePage == 874) return "windows-874-2000";
      return {};
  }
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The empty name of an unknown code page and a converter ICU fails to open both become Failure.
Converter openConverter(int codePage) {
  std::string name = icuName(codePage);
  if (name.empty()) throw Failure(err::kInvalidCall);
  UErrorCode status = U_ZERO_ERROR;
  Converter conv(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status) || !conv) throw Failure(err::kInvalidCall);
  return conv;
}

}  // namespace

// Concurrent first calls may each read the environment; they store the same value unless the
// environment changes between them.
int ansiCodePage() {
  int cp = cachedCodePage.load();
  if (cp == 0) {
    cp = readCodePage();
    cachedCodePage.store(cp);
  }
  return cp;
}

// The next ansiCodePage call reads the environment again.
void refreshAnsiCodePage() {
  cachedCodePage.store(0);
}

// Empty input returns before any converter is opened, so even an unknown code page does not throw
// for it.
Text fromCodePage(std::string_view bytes, int codePage) {
  if (bytes.empty()) return {};
  if (codePage == 65001) return fromUtf8(bytes);
  Converter conv = openConverter(codePage);
  // One extra unit is room for ICU's terminator; if the output is still too large, ICU reports the
  // needed length in n and the second pass sizes the buffer to n + 1.
  Text out(bytes.size() + 1, u'\0');  // a byte never gives more than one UTF-16 unit here
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()),
                            static_cast<int32_t>(out.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n) + 1, u'\0');
    status = U_ZERO_ERROR;
    n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()),
                      static_cast<int32_t>(out.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
  }
  if (U_FAILURE(status)) throw Failure(err::kInvalidCall);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The output buffer is four bytes per UTF-16 unit plus four; a conversion that fails, overflow
// included, throws Failure.
std::string toCodePage(std::u16string_view text, int codePage) {
  if (text.empty()) return {};
  if (codePage == 65001) return toUtf8(text);
  Converter conv = openConverter(codePage);
  // The system's default character for what the code page cannot hold.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setSubstChars(conv.get(), "?", 1, &status);
  // The status of setting the substitute is reset, so a failure there does not stop the
  // conversion.
  status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 4, '\0');
  int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(text.data()),
                              static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw Failure(err::kInvalidCall);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Returns the byte offset of the first sequence the code page cannot decode, or nothing when all
// decode. The stop callback halts conversion there; decoded output is thrown away, so each pass
// reuses the buffer while source advances. If the converter stopped after 5 bytes, 2 of them
// invalid, the result is 3. Unlike fromCodePage, 65001 and empty input go through a converter too.
std::optional<std::size_t> firstInvalidBytes(std::string_view bytes, int codePage) {
  Converter conv = openConverter(codePage);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const char* const begin = bytes.data();
  const char* source = begin;
  UChar buffer[512];
  do {
    UChar* target = buffer;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &target, buffer + std::size(buffer), &source, begin + bytes.size(),
                   nullptr, true, &status);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  if (!U_FAILURE(status)) return std::nullopt;
  // The converter has consumed the offending bytes; they lie just before where it stopped.
  char invalid[32];
  int8_t length = sizeof invalid;
  UErrorCode ignored = U_ZERO_ERROR;
  ucnv_getInvalidChars(conv.get(), invalid, &length, &ignored);
  return static_cast<std::size_t>(source - begin) - static_cast<std::size_t>(length);
}

// The same search in the other direction: the UTF-16 unit offset of the first character the code
// page cannot encode, found by consumed units minus the units ICU reports as invalid.
std::optional<std::size_t> firstUnmappable(std::u16string_view text, int codePage) {
  Converter conv = openConverter(codePage);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  const UChar* const begin = reinterpret_cast<const UChar*>(text.data());
  const UChar* source = begin;
  char buffer[1024];
  do {
    char* target = buffer;
    status = U_ZERO_ERROR;
    ucnv_fromUnicode(conv.get(), &target, buffer + sizeof buffer, &source, begin + text.size(),
                     nullptr, true, &status);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  if (!U_FAILURE(status)) return std::nullopt;
  UChar invalid[8];
  int8_t length = static_cast<int8_t>(std::size(invalid));
  UErrorCode ignored = U_ZERO_ERROR;
  ucnv_getInvalidUChars(conv.get(), invalid, &length, &ignored);
  return static_cast<std::size_t>(source - begin) - static_cast<std::size_t>(length);
}

Text fromAnsi(std::string_view bytes) {
  return fromCodePage(bytes, ansiCodePage());
}

AnsiText toAnsi(std::u16string_view text) {
  return toCodePage(text, ansiCodePage());
}

// UTF-8 never needs more UTF-16 units than it has bytes, so the input size is enough; malformed
// sequences become U+FFFD.
Text fromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  Text out(utf8.size(), u'\0');
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &n,
                       utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) throw Failure(err::kInvalidCall);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Three bytes per UTF-16 unit covers every case, since a surrogate pair takes two units and four
// bytes. A failure returns an empty string instead of throwing.
std::string toUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  std::string out(text.size() * 3, '\0');
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// ICU's result is reduced to -1, 0 or 1.
int compareIgnoreCase(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  int r = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                           reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                           U_FOLD_CASE_DEFAULT, &status);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return compareIgnoreCase(a, b) == 0;
}

// Folded text is the key form used for case-blind matching. Folding can lengthen text, hence the
// buffer of three units per input unit; on failure the input comes back unchanged.
Text foldCase(std::u16string_view text) {
  if (text.empty()) return {};
  Text out(text.size() * 3, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                            reinterpret_cast<const UChar*>(text.data()),
                            static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return Text(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Text toUpper(std::u16string_view text) {
  if (text.empty()) return {};
  Text out(text.size() * 3, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                           reinterpret_cast<const UChar*>(text.data()),
                           static_cast<int32_t>(text.size()), "", &status);
  if (U_FAILURE(status)) return Text(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

Text toLower(std::u16string_view text) {
  if (text.empty()) return {};
  Text out(text.size() * 3, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                           reinterpret_cast<const UChar*>(text.data()),
                           static_cast<int32_t>(text.size()), "", &status);
  if (U_FAILURE(status)) return Text(text);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Only U+0020 is trimmed; tabs and other whitespace stay.
Text trimSpaces(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return Text(text.substr(b, e - b));
}

// Empty text gives no parts and an empty separator gives the whole text; otherwise adjacent or
// trailing separators give empty parts: "a,,b" split on "," is "a", "", "b", and "a," is "a", "".
std::vector<Text> splitText(std::u16string_view text, std::u16string_view separator) {
  std::vector<Text> parts;
  if (text.empty()) return parts;
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t pos = text.find(separator, start);
    if (pos == std::u16string_view::npos) {
      parts.emplace_back(text.substr(start));
      break;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + separator.size();
  }
  return parts;
}

// Surrogate pairs join into one code point and unpaired surrogates become U+FFFD; the reserve is
// an upper bound, as no unit yields more than one code point.
std::u32string codePoints(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    out += U_IS_SURROGATE(c) ? U'\uFFFD' : static_cast<char32_t>(c);
  }
  return out;
}

// Controls, combining and enclosing marks, format characters and Hangul medial vowels and final
// consonants take no column, since they join the preceding character. Wide, fullwidth and
// emoji-presentation characters take two, and all others one.
int displayColumns(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  switch (u_charType(u)) {
    case U_CONTROL_CHAR:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
      return 0;
    default:
      break;
  }
  const int hangul = u_getIntPropertyValue(u, UCHAR_HANGUL_SYLLABLE_TYPE);
  if (hangul == U_HST_VOWEL_JAMO || hangul == U_HST_TRAILING_JAMO) return 0;
  const int width = u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH);
  if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return 2;
  return u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION) ? 2 : 1;
}

std::size_t displayColumns(std::u16string_view text) {
  std::size_t columns = 0;
  for (char32_t c : codePoints(text)) columns += static_cast<std::size_t>(displayColumns(c));
  return columns;
}

}  // namespace vel
