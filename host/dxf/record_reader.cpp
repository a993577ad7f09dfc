/*
 * Cuts a body's records one at a time, using a stored lookahead 0 tag to tell where each ends.
 */
#include "host/dxf/record_reader.h"

#include "host/dxf/dxf_failure.h"

namespace vel::dxf {

RecordReader::RecordReader(const TagStream& stream, ByteRange body)
    : stream_(stream), cursor_(stream.bytes(), body.begin, body.end, stream.fileName()) {
  // Reads ahead, so next_ always holds the 0 tag that opens the next record.
  more_ = cursor_.next(next_);
  if (more_ && next_.code != 0)
    failAt(stream_.fileName(), stream_.lineOf(next_), u"段内第一个组码应为 0");
}

void RecordReader::read(std::vector<RawTag>& into) {
  into.clear();
  into.push_back(next_);
  RawTag t;
  while ((more_ = cursor_.next(t))) {
    if (t.code == 0) {
      next_ = t;
      return;
    }
    into.push_back(t);
  }
}

}  // namespace vel::dxf
