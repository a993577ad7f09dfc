/*
 * Decodes one record's tags on demand from the shared tag stream. The interpreted end is found
 * once at construction, and typed access goes through the stream. Preserved tags are shared file
 * bytes when no re-encoding is needed, otherwise per-tag UTF-8 copies.
 */
#include "host/dxf/record_view.h"

#include "host/dxf/dxf_failure.h"
#include "host/dxf/values.h"
#include "vel/platform/text.h"

namespace vel::dxf {

namespace {
bool ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Where the line after the value of tag t starts.
std::uint32_t afterValue(const TagStream& s, const RawTag& t) {
  const std::string& bytes = s.bytes();
  // Skips an optional CR, then an optional LF: a value at offset 100 of length 3 followed by
  // "\r\n" gives 105.
  std::size_t p = std::size_t{t.offset} + t.length;
  if (p < bytes.size() && bytes[p] == '\r') ++p;
  if (p < bytes.size() && bytes[p] == '\n') ++p;
  return static_cast<std::uint32_t>(p);
}
}  // namespace

std::string preservedValue(const DxfFile& file, std::string_view raw) {
  int cp = file.codec().codePage;
  // UTF-8 files and ASCII values are kept byte for byte; only other code-page text is converted.
  if (cp == 65001 || ascii(raw)) return std::string(raw);
  return toUtf8(fromCodePage(raw, cp));
}

RecordView::RecordView(const DxfFile& file, Record record)
    : RecordView(file, file.stream().tags().data(), record) {}

RecordView::RecordView(const DxfFile& file, const RawTag* tags, Record record)
    : file_(file), tags_(tags), record_(record), interpretedEnd_(record.tags.end) {
  for (std::uint32_t i = begin(); i < end(); ++i) {
    // Found once here, so handle() and every reader stop at the same tag.
    if (code(i) == 1001 || code(i) == 101) {
      interpretedEnd_ = i;
      break;
    }
  }
}

double RecordView::real(std::uint32_t i) const {
  return realOf(file_.stream(), tag(i));
}
std::int64_t RecordView::integer(std::uint32_t i) const {
  return integerOf(file_.stream(), tag(i));
}
std::string RecordView::text(std::uint32_t i) const {
  return toUtf8(decodeText(raw(i), file_.codec()));
}

std::size_t RecordView::count(std::uint32_t i) const {
  // A negative count, or one above the file's tag count, fails with the line after the count tag.
  std::int64_t n = integer(i);
  // Every item takes at least one tag, so more items than the file has tags is damage, not a
  // reason to allocate.
  if (n < 0 || static_cast<std::uint64_t>(n) > file_.stream().tagCount())
    failAt(file_.stream().fileName(), file_.stream().lineOf(tag(i)) + 1,
           u"数量 " + fromUtf8(std::to_string(n)) + u" (组码 " + fromUtf8(std::to_string(code(i))) +
               u") 超出文件所能容纳的范围");
  return static_cast<std::size_t>(n);
}

host::PreservedTags RecordView::preserved() const {
  const TagStream& s = file_.stream();
  if (begin() >= end()) return {};
  // The span runs from the line after the 0 tag's value to the line after the last tag's value.
  std::uint32_t from = afterValue(s, tag(begin() - 1));
  std::uint32_t to = afterValue(s, tag(end() - 1));
  if (file_.codec().codePage == 65001 || ascii(std::string_view(s.bytes()).substr(from, to - from)))
    return host::PreservedTags::inFile(s.sharedBytes(), from, to - from);
  host::Tags out;
  out.reserve(end() - begin());
  for (std::uint32_t i = begin(); i < end(); ++i)
    out.push_back({code(i), preservedValue(file_, raw(i))});
  return out;
}

host::Handle RecordView::handle() const {
  for (std::uint32_t i = begin(); i < interpretedEnd_; ++i) {
    int c = code(i);
    // A DIMSTYLE's handle is under 105; other records use 5. Returns 0 when neither is found or it
    // does not parse.
    if (c == 5 || (c == 105 && type() == "DIMSTYLE")) return host::parseHandle(raw(i)).value_or(0);
  }
  return 0;
}

}  // namespace vel::dxf
