// Damage found while undoing the DWG container. Every step throws DwgDamage with a plain sentence
// of what is wrong; readDwgSections turns it into the host failure that names the file, so the
// steps stay pure and testable without a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel::dwg {

struct DwgDamage : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void damaged(const std::string& what) {
  throw DwgDamage(what);
}

// Little-endian reads from a span of bytes that refuse to run past its end. `what` names the span
// in the message ("the section map", "data page 12").
class ByteReader {
 public:
  ByteReader(std::string_view bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

  std::size_t position() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool atEnd() const { return pos_ >= bytes_.size(); }

  std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)[0]); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(le(take(2))); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(le(take(4))); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() { return le(take(8)); }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }

  std::string_view take(std::size_t n) {
    if (n > remaining()) damaged(what_ + " ends early");
    std::string_view v = bytes_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  void skip(std::size_t n) { take(n); }

 private:
  static std::uint64_t le(std::string_view b) {
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return v;
  }

  std::string_view bytes_;
  std::string what_;
  std::size_t pos_ = 0;
};

inline std::uint32_t readU32(std::string_view b, std::size_t at) {
  return ByteReader(b.substr(at, 4), "a field").u32();
}

}  // namespace vel::dwg
