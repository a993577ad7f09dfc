/*
 * Encodes package text blocks in two steps: chrToAsc writes each UTF-16 unit as a signed decimal
 * number, then strCipher shifts each printable character by a Keystream draw within 95 places.
 * decodeBlock reverses this with strDecipher and then ascToChr. Both directions seed the stream
 * from keySeed of the same key and draw once per printable character, so they stay in step.
 * chrToAsc's output holds only blanks, minus signs and digits, so every character of it draws.
 */
#include "Setup/cipher.h"

#include <bit>
#include <cstdlib>

namespace vel::setup {

Text chrToAsc(std::u16string_view text) {
  Text out;
  // At most six characters per unit: a sign and five digits.
  out.reserve(text.size() * 6);
  for (char16_t unit : text) {
    // Units from 0x8000 up become negative: U+FFE8 gives -24.
    int value = static_cast<std::int16_t>(unit);
    out += value < 0 ? u'-' : u' ';
    for (char c : std::to_string(std::abs(value))) out += static_cast<char16_t>(c);
  }
  return out;
}

namespace {

void appendNumber(const Text& number, Text& out) {
  if (number.empty()) return;
  std::size_t at = 0;
  bool negative = false;
  // The first number may lack a sign; a text starting with a blank first yields an empty number,
  // which the empty check skips.
  if (number[0] == u' ') {
    at = 1;
  } else if (number[0] == u'-') {
    at = 1;
    negative = true;
  }
  // A bare sign, or more than five digits, is refused.
  if (at == number.size() || number.size() - at > 5)
    throw PackageError("a number of the text block is empty or too long");
  long value = 0;
  for (std::size_t i = at; i < number.size(); ++i) {
    if (number[i] < u'0' || number[i] > u'9')
      throw PackageError("a number of the text block holds a character that is not a digit");
    value = value * 10 + (number[i] - u'0');
  }
  if (negative) value = -value;
  // Both the signed and unsigned readings map to one unit: -24 + 65536 = 65512, the same unit as
  // 65512.
  if (value < -32768 || value > 65535)
    throw PackageError("a number of the text block lies outside the code units");
  out += static_cast<char16_t>(value < 0 ? value + 65536 : value);
}

}  // namespace

Text ascToChr(std::u16string_view numbers) {
  Text out;
  Text number;
  for (char16_t c : numbers) {
    // Each blank or minus closes the number gathered so far and becomes the sign of the next.
    if (c == u' ' || c == u'-') {
      appendNumber(number, out);
      number.clear();
    }
    number += c;
  }
  appendNumber(number, out);
  return out;
}

std::int32_t keySeed(std::u16string_view key) {
  std::uint32_t s = 0;  // unsigned, so that the products wrap as 32-bit integers do
  int a = 0;
  int b = 0;
  for (char16_t unit : key) {
    // The key is ASCII; its code in any code page is the code unit itself.
    auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(unit)));
    // The shifts cycle through 0 to 18 and 0 to 22, and bits pushed past bit 31 are lost; a
    // sign-extended unit above 0x7FFF sets the upper bits.
    s ^= c << a;
    s ^= c << b;
    a = (a + 7) % 19;
    b = (b + 13) % 23;
  }
  return static_cast<std::int32_t>(s);
}

Keystream::Keystream(std::int32_t seed) {
  // Only the double's upper 32 bits are used; their two halves are XORed into 16 bits placed above
  // the state's low byte. Seed 1 gives h = 0x3FF00000, m = 0x3FF0 and state 0x3FF086.
  auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(seed));
  auto h = static_cast<std::int32_t>(bits >> 32);
  std::uint32_t m =
      ((static_cast<std::uint32_t>(h) & 0xFFFF) ^ static_cast<std::uint32_t>(h >> 16)) & 0xFFFF;
  state_ = (state_ & 0xFF) | (m << 8);
}

int Keystream::draw() {
  // The state is kept modulo 2^24, and the draw is floor(96 · state / 2^24); the 64-bit product
  // keeps the multiplication from overflowing.
  state_ = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(state_) * 1140671485u + 12820163u) & 0xFFFFFF);
  return static_cast<int>((96u * static_cast<std::uint64_t>(state_)) >> 24);
}

namespace {

Text shift(std::u16string_view text, std::u16string_view key, int direction) {
  Keystream stream(keySeed(key));
  Text out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Such characters are dropped from the output: a "\r" vanishes.
    if (c < 32 || c > 126) continue;
    int k = stream.draw();
    // With 'A' (65) and k = 40: (33 + 40) % 95 = 73, giving 'i' (105); deciphering gives 73 - 40 =
    // 33, back to 'A'.
    int r = ((c - 32) + direction * k) % 95;
    // % keeps the dividend's sign, so a negative remainder from deciphering is moved back into 0
    // to 94.
    if (r < 0) r += 95;
    out += static_cast<char16_t>(r + 32);
  }
  return out;
}

}  // namespace

Text strCipher(std::u16string_view text, std::u16string_view key) {
  return shift(text, key, 1);
}
Text strDecipher(std::u16string_view text, std::u16string_view key) {
  return shift(text, key, -1);
}

std::string encodeBlock(std::u16string_view plain) {
  Text ciphered = strCipher(chrToAsc(plain), kPackageKey);
  // Each unit lies in 32 to 126, so narrowing it to a byte keeps its value.
  return std::string(ciphered.begin(), ciphered.end());  // printable ASCII only
}

Text decodeBlock(std::string_view bytes) {
  Text chars;
  chars.reserve(bytes.size());
  // Bytes are read as unsigned, so bytes above 127 become U+0080 to U+00FF, which the decipher
  // then drops.
  for (char b : bytes) chars += static_cast<char16_t>(static_cast<unsigned char>(b));
  return ascToChr(strDecipher(chars, kPackageKey));
}

}  // namespace vel::setup
