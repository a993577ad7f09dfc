#include "host/dxf/tags.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/dxf/dxf_failure.h"

namespace vel::dxf {
namespace {

constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

struct Cursor {
  const char* p;
  const char* end;
  std::uint32_t line = 1;

  // One line without its end; advances past the end. False at the end of the data.
  bool next(std::string_view& lineOut) {
    if (p >= end) return false;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    const char* last = stop;
    if (last > p && last[-1] == '\r') --last;
    lineOut = std::string_view(p, static_cast<size_t>(last - p));
    p = nl ? nl + 1 : end;
    return true;
  }
};

bool parseCode(std::string_view s, std::int32_t& code) {
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == n || n - i > 6) return false;
  std::int32_t v = 0;
  for (; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  code = negative ? -v : v;
  return true;
}

bool onlySpace(const char* p, const char* end) {
  for (; p < end; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\x1a' && *p != '\0')
      return false;
  return true;
}

std::u16string quoted(std::string_view s) {
  if (s.size() > 40) s = s.substr(0, 40);
  std::u16string out = u"“";
  for (char c : s) out += static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'?';
  return out + u"”";
}

}  // namespace

void tokenize(std::string_view data, std::string_view fileName, std::vector<RawTag>& out) {
  if (data.size() >= std::numeric_limits<std::uint32_t>::max())
    failAt(fileName, 0, u"文件超过 4 GB, 无法读取");
  if (data.starts_with(kBinarySentinel))
    failAt(fileName, 0, u"这是二进制 DXF 文件, 只能读取文本 (ASCII) DXF");
  if (data.starts_with("AC10") || data.starts_with("AC1."))
    failAt(fileName, 0, u"这是 DWG 文件, 请先另存为 DXF");
  const char* begin = data.data();  // offsets count from here, byte order mark included
  if (data.starts_with("\xEF\xBB\xBF")) data.remove_prefix(3);

  Cursor cur{data.data(), data.data() + data.size()};
  std::string_view codeLine, valueLine;
  for (;;) {
    const char* lineStart = cur.p;
    std::uint32_t line = cur.line;
    if (!cur.next(codeLine)) break;
    std::int32_t code = 0;
    if (!parseCode(codeLine, code)) {
      // Blank lines after the last tag are harmless; anything else where a code belongs is not.
      if (onlySpace(lineStart, cur.end)) break;
      failAt(fileName, line, u"组码无效 " + quoted(codeLine) + u", 应为整数");
    }
    ++cur.line;
    if (!cur.next(valueLine)) failAt(fileName, line, u"文件在组码之后意外结束, 缺少值");
    ++cur.line;
    RawTag t;
    t.code = code;
    t.offset = static_cast<std::uint32_t>(valueLine.data() - begin);
    t.length = static_cast<std::uint32_t>(valueLine.size());
    out.push_back(t);
    if (code == 0 && valueLine == "EOF") break;
  }
}

std::uint32_t TagStream::line(std::size_t i) const {
  const char* begin = bytes_->data();
  const char* value = begin + tags_[i].offset;
  return static_cast<std::uint32_t>(std::count(begin, value, '\n'));  // the value's line less one
}

TagStream::TagStream(std::string bytes, std::string fileName)
    : fileName_(std::move(fileName)),
      bytes_(std::make_shared<const std::string>(std::move(bytes))) {
  std::string_view data(*bytes_);
  // Two lines a tag: counting them costs far less than regrowing (and copying) a large array.
  tags_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) / 2 + 1);
  tokenize(data, fileName_, tags_);
  size_t nl = data.find('\n');
  crlf_ = nl != std::string_view::npos && nl > 0 && data[nl - 1] == '\r';
}

}  // namespace vel::dxf
