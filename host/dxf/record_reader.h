// The records of a body the tag stream did not keep, cut from the file's bytes one at a time into
// a buffer the caller reuses, so that a large ENTITIES section never stands as tags all at once.
#pragma once

#include <string_view>
#include <vector>

#include "host/dxf/tags.h"

namespace vel::dxf {

class RecordReader {
 public:
  // `body` comes from the scan that already read its tags whole. Refuses a body whose first tag
  // is not a 0 tag, as splitRecords does.
  RecordReader(const TagStream& stream, ByteRange body);

  bool more() const noexcept { return more_; }
  std::string_view nextType() const { return stream_.value(next_); }  // only when more()
  // Replaces `into` with the next record's tags, its 0 tag first. Views made over `into` hold
  // until it is read into again.
  void read(std::vector<RawTag>& into);

 private:
  const TagStream& stream_;
  TagCursor cursor_;
  RawTag next_;
  bool more_ = false;
};

}  // namespace vel::dxf
