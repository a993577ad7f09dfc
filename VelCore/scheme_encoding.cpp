#include "VelCore/scheme_encoding.h"

#include <cstdio>
#include <optional>

#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Names an XML declaration may give, with the code page that reads them. GB2312 files are read
// and written as code page 936, its superset GBK, as the system does: files declared GB2312 hold
// GBK characters in practice.
struct KnownEncoding {
  const char* name;
  int codePage;
};
constexpr KnownEncoding kKnownEncodings[] = {
    {"UTF-8", 65001},   {"UTF8", 65001},        {"GB2312", 936},      {"GBK", 936},
    {"CP936", 936},     {"MS936", 936},         {"windows-936", 936}, {"EUC-CN", 936},
    {"GB18030", 54936}, {"US-ASCII", 20127},    {"ASCII", 20127},     {"ISO-8859-1", 28591},
    {"latin1", 28591},  {"windows-1252", 1252},
};

// The encoding pseudo-attribute of an XML declaration at the very start of ASCII-compatible
// bytes; nullopt when there is no declaration or it names no encoding.
std::optional<std::string> declaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return std::nullopt;
  std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return std::nullopt;
  at += 8;
  auto skipSpaces = [&] {
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                       declaration[at] == '\r' || declaration[at] == '\n'))
      ++at;
  };
  skipSpaces();
  if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
  ++at;
  skipSpaces();
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
    return std::nullopt;
  char quote = declaration[at++];
  std::size_t end = declaration.find(quote, at);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(declaration.substr(at, end - at));
}

Failure encodingFailure(const std::u16string& description) {
  return Failure(err::kInvalidCall, description);
}

std::u16string codePoint(std::u16string_view text, std::size_t at) {
  char32_t c = text[at];
  std::size_t units = 1;
  if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
      text[at + 1] < 0xE000) {
    c = 0x10000 + ((c - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    units = 2;
  }
  std::u16string shown =
      (c >= 0xD800 && c < 0xE000) ? u"" : u"“" + std::u16string(text.substr(at, units)) + u"”";
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  return shown + u"（" + fromUtf8(number) + u"）";
}

}  // namespace

SchemeEncoding detectSchemeEncoding(std::string_view bytes) {
  // UTF-32 marks first: FF FE 00 00 would otherwise pass for UTF-16 LE.
  if (bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4)) ||
      bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4)))
    throw encodingFailure(u"方案文件的编码 UTF-32 无法读写");
  if (bytes.starts_with(kUtf8Bom)) return {65001, std::string(kUtf8Bom), "UTF-8"};
  if (bytes.starts_with(kUtf16LeBom)) return {1200, std::string(kUtf16LeBom), "UTF-16"};
  if (bytes.starts_with(kUtf16BeBom)) return {1201, std::string(kUtf16BeBom), "UTF-16"};
  // Without a mark, UTF-16 shows itself by the zero byte beside the first "<".
  if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') return {1200, "", "UTF-16"};
  if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] == '<') return {1201, "", "UTF-16"};
  std::optional<std::string> declared = declaredEncoding(bytes);
  if (!declared) return {65001, "", "UTF-8"};
  for (const KnownEncoding& known : kKnownEncodings)
    if (ascii::equalsIgnoreCase(*declared, known.name)) return {known.codePage, "", *declared};
  throw encodingFailure(u"方案文件的编码 " + fromUtf8(*declared) + u" 无法读写");
}

std::string schemeTextAsUtf8(std::string_view bytes, const SchemeEncoding& encoding) {
  bytes.remove_prefix(encoding.bom.size());
  if (encoding.codePage == 65001) return std::string(bytes);
  return toUtf8(fromCodePage(bytes, encoding.codePage));
}

std::string schemeTextAsUtf8Exactly(std::string_view bytes, const SchemeEncoding& encoding) {
  std::string_view text = bytes.substr(encoding.bom.size());
  if (std::optional<std::size_t> at = firstInvalidBytes(text, encoding.codePage))
    throw encodingFailure(u"方案文件第 " + fromUtf8(std::to_string(*at + encoding.bom.size())) +
                          u" 字节起不是有效的 " + fromUtf8(encoding.name) + u" 文本");
  return schemeTextAsUtf8(bytes, encoding);
}

void requireEncodable(std::u16string_view text, const SchemeEncoding& encoding,
                      std::u16string_view where) {
  std::optional<std::size_t> at = firstUnmappable(text, encoding.codePage);
  if (!at) return;
  throw encodingFailure(std::u16string(where) + u"含有 " + fromUtf8(encoding.name) +
                        u" 编码无法保存的字符" + codePoint(text, *at) + u"，文件未改动");
}

std::string schemeBytesFromUtf8(std::string_view utf8, const SchemeEncoding& encoding) {
  if (encoding.codePage == 65001) return encoding.bom + std::string(utf8);
  Text text = fromUtf8(utf8);
  requireEncodable(text, encoding, u"方案文件");
  return encoding.bom + toCodePage(text, encoding.codePage);
}

}  // namespace vel::core
