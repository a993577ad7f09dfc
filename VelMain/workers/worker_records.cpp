/*
 * Frames records as a header line of kind and field count, followed by each field's length line
 * and its raw bytes, and parses that framing back from a growing buffer. Parsing restarts at the
 * buffer's front on each call and consumes bytes only once a whole record is there.
 */
#include "VelMain/workers/worker_records.h"

#include <charconv>
#include <stdexcept>

namespace vel::app {
namespace {

// A length of up to 1 GiB ends a header line; anything else is not a record stream.
constexpr std::size_t kMostBytes = std::size_t{1} << 30;

std::size_t numberAt(std::string_view text) {
  std::size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > kMostBytes)
    throw std::runtime_error("a worker wrote something that is not a record");
  return value;
}

}  // namespace

// "KIND FIELDS\n" then, for each field, "LENGTH\n" and its bytes.
std::string encodeRecord(const WorkerRecord& record) {
  // Field bytes are followed by no separator: {"progress", {"3", "250"}} becomes "progress
  // 2\n1\n33\n250".
  std::string out = record.kind + " " + std::to_string(record.fields.size()) + "\n";
  for (const std::string& field : record.fields) {
    out += std::to_string(field.size());
    out += '\n';
    out += field;
  }
  return out;
}

std::optional<WorkerRecord> WorkerRecordReader::next() {
  std::size_t at = 0;
  auto line = [&]() -> std::optional<std::string_view> {
    std::size_t end = buffer_.find('\n', at);
    if (end == std::string::npos) {
      // Header and length lines are short, so more than 64 bytes without a new line cannot be one
      // that is still arriving.
      if (buffer_.size() - at > 64) throw std::runtime_error("a worker wrote an overlong header");
      return std::nullopt;
    }
    std::string_view text(buffer_.data() + at, end - at);
    at = end + 1;
    return text;
  };
  std::optional<std::string_view> header = line();
  // Returning before the erase leaves the buffer as it was, so after the next add the next call
  // starts the record over.
  if (!header) return std::nullopt;
  std::size_t blank = header->find(' ');
  if (blank == std::string_view::npos || blank == 0)
    throw std::runtime_error("a worker wrote a record without a kind");
  WorkerRecord record;
  record.kind = std::string(header->substr(0, blank));
  std::size_t fields = numberAt(header->substr(blank + 1));
  for (std::size_t f = 0; f < fields; ++f) {
    std::optional<std::string_view> length = line();
    if (!length) return std::nullopt;
    std::size_t size = numberAt(*length);
    if (buffer_.size() - at < size) return std::nullopt;
    record.fields.emplace_back(buffer_, at, size);
    at += size;
  }
  buffer_.erase(0, at);
  return record;
}

}  // namespace vel::app
