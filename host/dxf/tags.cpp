#include "host/dxf/tags.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "host/dxf/dxf_failure.h"
#include "host/dxf/file_start.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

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

bool TagCursor::line(std::string_view& out) {
  if (p_ >= end_) return false;
  const char* nl = static_cast<const char*>(std::memchr(p_, '\n', static_cast<size_t>(end_ - p_)));
  const char* stop = nl ? nl : end_;
  const char* last = stop;
  if (last > p_ && last[-1] == '\r') --last;
  out = std::string_view(p_, static_cast<size_t>(last - p_));
  p_ = nl ? nl + 1 : end_;
  return true;
}

TagCursor TagCursor::atStart(std::string_view data, std::string_view fileName) {
  if (data.size() >= std::numeric_limits<std::uint32_t>::max())
    failAt(fileName, 0, u"文件超过 4 GB, 无法读取");
  FileStart start = classifyFileStart(data.substr(0, 64));
  if (start.kind == FileStartKind::kBinaryDxf)
    failAt(fileName, 0, u"这是二进制 DXF 文件, 只能读取文本 (ASCII) DXF");
  if (start.kind == FileStartKind::kDwg) {
    Text release = fromUtf8(start.release.empty() ? start.magic : start.release);
    failAt(fileName, 0, u"这是 DWG 文件 (" + release + u"), 请先另存为 DXF");
  }
  const char* begin = data.data();  // offsets count from here, byte order mark included
  size_t skip = data.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  return TagCursor(begin, begin + skip, begin + data.size(), fileName);
}

TagCursor::TagCursor(std::string_view data, std::uint32_t from, std::uint32_t to,
                     std::string_view fileName)
    : TagCursor(data.data(), data.data() + from, data.data() + to, fileName) {}

bool TagCursor::next(RawTag& t) {
  if (done_) return false;
  std::string_view codeLine, valueLine;
  const char* lineStart = p_;
  std::uint32_t codeLineNumber = line_;
  if (!line(codeLine)) {
    done_ = true;
    return false;
  }
  std::int32_t code = 0;
  if (!parseCode(codeLine, code)) {
    // Blank lines after the last tag are harmless; anything else where a code belongs is not.
    if (onlySpace(lineStart, end_)) {
      done_ = true;
      return false;
    }
    failAt(fileName_, codeLineNumber, u"组码无效 " + quoted(codeLine) + u", 应为整数");
  }
  ++line_;
  if (!line(valueLine)) failAt(fileName_, codeLineNumber, u"文件在组码之后意外结束, 缺少值");
  ++line_;
  t.code = code;
  t.offset = static_cast<std::uint32_t>(valueLine.data() - begin_);
  t.length = static_cast<std::uint32_t>(valueLine.size());
  done_ = code == 0 && valueLine == "EOF";
  return true;
}

void tokenize(std::string_view data, std::string_view fileName, std::vector<RawTag>& out) {
  TagCursor cursor = TagCursor::atStart(data, fileName);
  RawTag t;
  while (cursor.next(t)) out.push_back(t);
}

std::uint32_t TagStream::lineAt(std::uint32_t valueOffset) const {
  const char* begin = bytes_->data();
  return static_cast<std::uint32_t>(
      std::count(begin, begin + valueOffset, '\n'));  // the value's line less one
}

namespace {
bool crlfEnds(std::string_view data) {
  size_t nl = data.find('\n');
  return nl != std::string_view::npos && nl > 0 && data[nl - 1] == '\r';
}
}  // namespace

TagStream::TagStream(std::string bytes, std::string fileName)
    : fileName_(std::move(fileName)),
      bytes_(std::make_shared<const std::string>(std::move(bytes))) {
  std::string_view data(*bytes_);
  // Two lines a tag: counting them costs far less than regrowing (and copying) a large array.
  tags_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) / 2 + 1);
  tokenize(data, fileName_, tags_);
  tagCount_ = static_cast<std::uint32_t>(tags_.size());
  crlf_ = crlfEnds(data);
}

TagStream::TagStream(std::shared_ptr<const std::string> bytes, std::string fileName,
                     std::vector<RawTag> kept, std::uint32_t tagCount)
    : fileName_(std::move(fileName)),
      bytes_(std::move(bytes)),
      tags_(std::move(kept)),
      tagCount_(tagCount),
      crlf_(crlfEnds(*bytes_)) {}

}  // namespace vel::dxf
