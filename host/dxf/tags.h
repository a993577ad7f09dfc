// The lowest layer of the DXF reader: a drawing's bytes cut into (group code, value) pairs, each
// remembering where it stood in the file. Nothing here knows what a code means; values stay raw
// bytes in the file's own encoding so that writing back can reproduce them exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vel/automation.h"

namespace vel::dxf {

// 12 bytes per tag: a 100 MB drawing holds some seven million tags, so the value is an offset
// into the buffer rather than a view, and the line is counted only when a failure names it.
struct RawTag {
  std::uint32_t offset = 0;  // first byte of the value in the tokenized buffer
  std::uint32_t length = 0;  // the value's bytes, line end excluded
  std::int32_t code = 0;
};

// Bytes [begin, end) of a drawing.
struct ByteRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// Walks the tags of a drawing's bytes one at a time, so that a reader can keep only the tags it
// needs. Values are offsets from the start of the data, byte order mark included.
class TagCursor {
 public:
  // Refuses binary DXF, DWG files and data of 4 GiB and more (kNotADrawing, naming fileName);
  // otherwise starts at the first tag, after any byte order mark.
  static TagCursor atStart(std::string_view data, std::string_view fileName);
  // Resumes at byte `from` (a position() of an earlier walk) and stops at byte `to`. Lines are
  // not counted from the start here, so resume only over tags an earlier walk has read whole.
  TagCursor(std::string_view data, std::uint32_t from, std::uint32_t to, std::string_view fileName);

  // The next tag; false after the last one or after 0/EOF. Refuses a group code that is not a
  // whole number and a code without a value line, naming the line.
  bool next(RawTag& t);
  // Where the next tag's group code line starts.
  std::uint32_t position() const noexcept { return static_cast<std::uint32_t>(p_ - begin_); }

 private:
  TagCursor(const char* begin, const char* p, const char* end, std::string_view fileName)
      : begin_(begin), p_(p), end_(end), fileName_(fileName) {}
  bool line(std::string_view& out);

  const char* begin_;
  const char* p_;
  const char* end_;
  std::string_view fileName_;
  std::uint32_t line_ = 1;
  bool done_ = false;
};

// Cuts `data` into tags and appends them to `out`. Accepts LF and CR LF line ends, spaces around
// group codes, a UTF-8 byte order mark and a last line without an end; stops after 0/EOF.
// Fails (kNotADrawing, naming fileName and the line) on a group code that is not a whole number,
// on a code without a value line, on binary DXF and DWG files and on buffers of 4 GiB and more.
void tokenize(std::string_view data, std::string_view fileName, std::vector<RawTag>& out);

// A drawing's bytes and the tags cut from them, kept together because tags point into bytes.
class TagStream {
 public:
  TagStream() = default;
  // Every tag of the drawing.
  TagStream(std::string bytes, std::string fileName);
  // Only the tags `kept` of a drawing of `tagCount` tags; the others stay in the bytes.
  TagStream(std::shared_ptr<const std::string> bytes, std::string fileName,
            std::vector<RawTag> kept, std::uint32_t tagCount);

  const std::string& fileName() const noexcept { return fileName_; }
  const std::string& bytes() const noexcept { return *bytes_; }
  // The bytes for the drawing's preserved tags to point into; they outlive the stream.
  const std::shared_ptr<const std::string>& sharedBytes() const noexcept { return bytes_; }
  const std::vector<RawTag>& tags() const noexcept { return tags_; }
  std::size_t size() const noexcept { return tags_.size(); }     // the tags kept
  std::uint32_t tagCount() const noexcept { return tagCount_; }  // all tags of the drawing
  const RawTag& operator[](std::size_t i) const { return tags_[i]; }
  std::string_view value(const RawTag& t) const noexcept {
    return std::string_view(*bytes_).substr(t.offset, t.length);
  }
  std::string_view value(std::size_t i) const noexcept { return value(tags_[i]); }
  // The 1-based line of tag i's group code (its value is on the next line). Counts the lines
  // before it, so it is for failures, not for every tag.
  std::uint32_t line(std::size_t i) const { return lineOf(tags_[i]); }
  std::uint32_t lineOf(const RawTag& t) const { return lineAt(t.offset); }
  // The line of the group code of the tag whose value starts at byte `valueOffset`.
  std::uint32_t lineAt(std::uint32_t valueOffset) const;
  bool crlf() const noexcept { return crlf_; }  // the file's line ends, kept when writing back

 private:
  std::string fileName_;
  std::shared_ptr<const std::string> bytes_ = std::make_shared<const std::string>();
  std::vector<RawTag> tags_;
  std::uint32_t tagCount_ = 0;
  bool crlf_ = false;
};

}  // namespace vel::dxf
