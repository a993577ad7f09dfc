// The middle layer: a tag stream split into sections and records (a record is a 0 tag and every
// tag up to the next 0), with the header facts the rest of the reader needs. Pure: no host, no
// files; a drawing that breaks the structure is refused with the line where it breaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dxf/encoding.h"
#include "host/dxf/section_scan.h"
#include "host/dxf/tags.h"

namespace vel::dxf {

// Tag indexes [begin, end).
struct Range {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t size() const noexcept { return end - begin; }
};

// A section from its "0 SECTION" to its "0 ENDSEC", both included; `body` lies between the name
// tag and ENDSEC. A body the stream did not keep is empty there and lies in `unkeptBody`.
struct Section {
  std::string name;
  Range tags;
  Range body;
  std::optional<ByteRange> unkeptBody;
};

struct Record {
  std::string_view type;  // the 0 tag's value
  Range tags;             // the 0 tag included
};

class DxfFile {
 public:
  explicit DxfFile(TagStream stream);
  // For reading into a drawing: the ENTITIES bodies are left in the bytes (see scanSections),
  // with the same refusals, in the same order, as when every tag is kept.
  static DxfFile forReading(std::string bytes, std::string fileName);

  const TagStream& stream() const noexcept { return stream_; }
  const std::vector<Section>& sections() const noexcept { return sections_; }
  const Section* section(std::string_view name) const noexcept;
  // Tags of the stream after the last section (normally just 0/EOF).
  Range trailer() const noexcept { return trailer_; }

  // Header variable: the range of value tags after its "9 $NAME" tag; nullopt when absent.
  std::optional<Range> headerVariable(std::string_view name) const;
  std::string_view headerText(std::string_view name) const;  // first value, "" when absent

  std::string_view acadVer() const { return headerText("$ACADVER"); }
  const TextCodec& codec() const noexcept { return codec_; }
  Text text(std::size_t tag) const { return decodeText(stream_.value(tag), codec_); }

 private:
  explicit DxfFile(SectionScan scan);

  TagStream stream_;
  std::vector<Section> sections_;
  Range trailer_;
  TextCodec codec_;
};

// The records of a tag range, each starting at a 0 tag. Tags before the first 0 tag are refused.
std::vector<Record> splitRecords(const TagStream& s, Range r);

}  // namespace vel::dxf
