// The text cipher of the installer's package: a text becomes a text of signed decimal numbers
// (one per UTF-16 code unit) and is then enciphered with a keystream drawn from a 24-bit linear
// congruential generator seeded from a key. Packages made by other builders rely on every detail
// here (the sign place, the seeding from the double's upper word, draws only for printable
// characters), so none of it may change.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel::setup {

using Text = std::u16string;

// The key fixed in the installer.
inline constexpr std::u16string_view kPackageKey = u"6D2E53A7C81F";

// A package that cannot be read or decoded. Its message says what was wrong (for tests and
// diagnostics); users see the installer's fixed message instead.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Each code unit as a signed 16-bit number with a sign place: " 65" for "A", "-24" for U+FFE8.
Text chrToAsc(std::u16string_view text);
// The reverse: a number starts at every blank or "-". A number that is not digits after its sign,
// or lies outside -32768 to 65535, is a PackageError.
Text ascToChr(std::u16string_view numbers);

std::int32_t keySeed(std::u16string_view key);

class Keystream {
 public:
  explicit Keystream(std::int32_t seed);
  // A whole number from 0 to 95.
  int draw();

 private:
  std::uint32_t state_ = 3758214;  // 0x395886
};

// Characters outside 32 to 126 are left out and draw nothing.
Text strCipher(std::u16string_view text, std::u16string_view key);
Text strDecipher(std::u16string_view text, std::u16string_view key);

// A text block as the package stores it (one byte per character) and back.
std::string encodeBlock(std::u16string_view plain);
Text decodeBlock(std::string_view bytes);

}  // namespace vel::setup
