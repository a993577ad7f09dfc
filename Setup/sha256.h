// SHA-256 (FIPS 180-4), for the per-file checksums the package carries. Self-contained, since the
// installer is one statically linked file and a cryptography library would be a large part of it
// for this one digest; it only has to spot damaged or altered data, not to be fast.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel::setup {

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  // The digest as 64 lowercase hexadecimal digits; the object is spent afterwards.
  std::string hexDigest();

 private:
  void block(const unsigned char* data);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pendingLength_ = 0;
  std::uint64_t totalLength_ = 0;
};

std::string sha256Hex(std::string_view bytes);

// Whether `text` has the form of a digest: 64 lowercase hexadecimal digits.
bool isSha256Hex(std::u16string_view text);

}  // namespace vel::setup
