#include "host/dxf/sections.h"

#include "host/dxf/dxf_failure.h"
#include "host/dxf/values.h"
#include "vel/platform/text.h"

namespace vel::dxf {
namespace {

Text latin(std::string_view s) {
  if (s.size() > 40) s = s.substr(0, 40);
  Text out;
  for (char c : s) out += static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : u'?';
  return out;
}

}  // namespace

namespace {
SectionScan whole(TagStream stream) {
  SectionScan scan{std::move(stream), std::nullopt, {}};
  for (const RawTag& t : scan.stream.tags())
    if (!numberParses(t.code, scan.stream.value(t))) {
      scan.badNumber = t;
      break;
    }
  return scan;
}
}  // namespace

DxfFile::DxfFile(TagStream stream) : DxfFile(whole(std::move(stream))) {}

DxfFile DxfFile::forReading(std::string bytes, std::string fileName) {
  return DxfFile(scanSections(std::move(bytes), std::move(fileName), "ENTITIES"));
}

DxfFile::DxfFile(SectionScan scan) : stream_(std::move(scan.stream)) {
  const TagStream& s = stream_;
  const auto n = static_cast<std::uint32_t>(s.size());
  if (n == 0) failAt(s.fileName(), 0, u"文件为空, 不是 DXF 图形");
  if (scan.badNumber) refuseNumber(s, *scan.badNumber);
  auto unkept = scan.unkept.begin();
  std::uint32_t i = 0;
  while (i < n) {
    const RawTag& t = s[i];
    if (t.code == 0 && s.value(t) == "EOF") break;
    if (t.code == 999) {  // comments may stand between sections
      ++i;
      continue;
    }
    if (t.code != 0 || s.value(t) != "SECTION")
      failAt(s.fileName(), s.line(i), u"此处应为 “0 SECTION”, 实为 “" + latin(s.value(t)) + u"”");
    if (i + 1 >= n || s[i + 1].code != 2) failAt(s.fileName(), s.line(i), u"段缺少名称 (组码 2)");
    Section sec;
    sec.name = std::string(s.value(i + 1));
    sec.tags.begin = i;
    sec.body.begin = i + 2;
    std::uint32_t j = i + 2;
    while (j < n && !(s[j].code == 0 && (s.value(j) == "ENDSEC" || s.value(j) == "EOF"))) ++j;
    if (j >= n || s.value(j) != "ENDSEC")
      failAt(s.fileName(), s.line(j < n ? j : n - 1),
             u"段 " + latin(sec.name) + u" 没有结束 (缺少 ENDSEC), 文件可能被截断");
    sec.body.end = j;
    sec.tags.end = j + 1;
    if (unkept != scan.unkept.end() && unkept->atTag == sec.body.begin)
      sec.unkeptBody = (unkept++)->bytes;
    sections_.push_back(std::move(sec));
    i = j + 1;
  }
  trailer_ = {i, n};
  if (sections_.empty()) failAt(s.fileName(), s.line(0), u"没有任何段, 不是 DXF 图形");
  codec_ = codecFor(acadVer(), headerText("$DWGCODEPAGE"));
}

const Section* DxfFile::section(std::string_view name) const noexcept {
  for (const auto& sec : sections_)
    if (sec.name == name) return &sec;
  return nullptr;
}

std::optional<Range> DxfFile::headerVariable(std::string_view name) const {
  const Section* h = section("HEADER");
  if (!h) return std::nullopt;
  for (std::uint32_t i = h->body.begin; i < h->body.end; ++i) {
    if (stream_[i].code != 9 || stream_.value(i) != name) continue;
    std::uint32_t j = i + 1;
    while (j < h->body.end && stream_[j].code != 9) ++j;
    return Range{i + 1, j};
  }
  return std::nullopt;
}

std::string_view DxfFile::headerText(std::string_view name) const {
  auto r = headerVariable(name);
  if (!r || r->size() == 0) return {};
  std::string_view v = stream_.value(r->begin);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

std::vector<Record> splitRecords(const TagStream& s, Range r) {
  std::vector<Record> out;
  // Counted first: a large ENTITIES section holds a million records, and regrowing the array
  // would copy it a score of times.
  std::size_t records = 0;
  for (std::uint32_t i = r.begin; i < r.end; ++i) records += s[i].code == 0;
  out.reserve(records);
  for (std::uint32_t i = r.begin; i < r.end; ++i) {
    if (s[i].code == 0) {
      if (!out.empty()) out.back().tags.end = i;
      out.push_back(Record{s.value(i), Range{i, r.end}});
    } else if (out.empty()) {
      failAt(s.fileName(), s.line(i), u"段内第一个组码应为 0");
    }
  }
  return out;
}

}  // namespace vel::dxf
