// The records `velora plot -j` and its worker processes exchange through pipes: a kind and a list
// of fields of any bytes (paths, messages with new lines), each field preceded by its length so
// that nothing in it needs escaping. A reader takes the bytes as they come and hands out whole
// records only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::app {

struct WorkerRecord {
  std::string kind;  // a word without blanks
  std::vector<std::string> fields;
};

std::string encodeRecord(const WorkerRecord& record);

class WorkerRecordReader {
 public:
  void add(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole record, if its last byte has come. A stream that is not made of records
  // (a worker gone wrong) throws std::runtime_error.
  std::optional<WorkerRecord> next();
  // True when bytes of an unfinished record are waiting: at the end of the stream, a record the
  // worker did not finish.
  bool partial() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
};

}  // namespace vel::app
