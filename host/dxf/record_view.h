// One record (a 0 tag and its tags) of a drawing being read, with the decoding the reader needs:
// interpreted values are typed or decoded with escapes resolved; preserved values only change
// encoding, so that writing them back gives the bytes that were read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/drawing/drawing.h"
#include "host/dxf/sections.h"

namespace vel::dxf {

class RecordView {
 public:
  // A record of the stream's kept tags.
  RecordView(const DxfFile& file, Record record);
  // A record of tags held elsewhere (`tags`, indexed by record.tags), pointing into the file's
  // bytes; they must outlive the view.
  RecordView(const DxfFile& file, const RawTag* tags, Record record);

  std::string_view type() const noexcept { return record_.type; }
  // The 0 tag's line, for failures.
  std::uint32_t line() const { return file_.stream().lineOf(tag(record_.tags.begin)); }
  // Where the 0 tag's value starts in the file's bytes (TagStream::lineAt names its line).
  std::uint32_t offset() const noexcept { return tag(record_.tags.begin).offset; }
  // Tags after the 0 tag; the interpreted ones stop before extended data (1001) and before an
  // embedded object (101), whose codes mean other things.
  std::uint32_t begin() const noexcept { return record_.tags.begin + 1; }
  std::uint32_t end() const noexcept { return record_.tags.end; }
  std::uint32_t interpretedEnd() const noexcept { return interpretedEnd_; }

  std::int32_t code(std::uint32_t i) const { return tag(i).code; }
  std::string_view raw(std::uint32_t i) const { return file_.stream().value(tag(i)); }
  double real(std::uint32_t i) const;
  std::int64_t integer(std::uint32_t i) const;
  std::string text(std::uint32_t i) const;  // UTF-8, escapes resolved
  // A count read at tag i, refused when the file could never hold that many items.
  std::size_t count(std::uint32_t i) const;

  const DxfFile& file() const noexcept { return file_; }
  // Points into the file's bytes unless they need decoding to UTF-8.
  host::PreservedTags preserved() const;
  host::Handle handle() const;

 private:
  const RawTag& tag(std::uint32_t i) const noexcept { return tags_[i]; }

  const DxfFile& file_;
  const RawTag* tags_;
  Record record_;
  std::uint32_t interpretedEnd_;
};

// A preserved value: the file's encoding changed to UTF-8, nothing else.
std::string preservedValue(const DxfFile& file, std::string_view raw);

}  // namespace vel::dxf
