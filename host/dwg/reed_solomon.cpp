/*
 * Checks and unpacks interleaved Reed-Solomon codewords over one of two GF(256) fields, one for
 * system data and one for data pages. codewordsIntact only detects damage by computing syndromes;
 * deinterleave gathers the data bytes without using the parity. The two calls are independent of
 * each other.
 */
#include "host/dwg/reed_solomon.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/dwg/dwg_damage.h"

namespace vel::dwg {

namespace {

// GF(256) built from a primitive polynomial: exp and log tables.
struct Field {
  // Exp is doubled to 512 entries so times can index log[a] + logB without reducing mod 255.
  std::array<std::uint8_t, 512> exp{};
  std::array<std::uint8_t, 256> log{};
  constexpr explicit Field(unsigned poly) {
    unsigned x = 1;
    for (unsigned i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(x);
      log[x] = static_cast<std::uint8_t>(i);
      x <<= 1;
      if (x & 0x100) x ^= poly;
    }
    for (unsigned i = 255; i < 512; ++i) exp[i] = exp[i - 255];
  }
  std::uint8_t times(std::uint8_t a, unsigned logB) const {
    return a == 0 ? 0 : exp[log[a] + logB];
  }
};

constexpr Field kSystemField(0x169);  // x^8 + x^6 + x^5 + x^3 + 1
constexpr Field kPageField(0x11D);    // x^8 + x^4 + x^3 + x^2 + 1

}  // namespace

bool codewordsIntact(std::string_view coded, std::size_t blocks, std::size_t k) {
  // Any k other than kRsSystemData selects the page field; roots is 16 for system data and 4 for
  // pages.
  const Field& field = k == kRsSystemData ? kSystemField : kPageField;
  std::size_t roots = kRsCodeword - k;
  if (blocks == 0 || blocks > coded.size() / kRsCodeword) return false;
  for (std::size_t block = 0; block < blocks; ++block) {
    for (std::size_t j = 1; j <= roots; ++j) {
      std::uint8_t s = 0;
      // Horner's rule from byte 254 down evaluates the codeword at alpha^j; byte t of codeword
      // block sits at block + t * blocks.
      for (std::size_t t = kRsCodeword; t-- > 0;)
        s = field.times(s, static_cast<unsigned>(j)) ^
            static_cast<std::uint8_t>(coded[block + t * blocks]);
      if (s != 0) return false;
    }
  }
  return true;
}

std::string deinterleave(std::string_view coded, std::size_t blocks, std::size_t k,
                         std::size_t length) {
  if (blocks == 0 || blocks > coded.size() / kRsCodeword)
    damaged("Reed-Solomon coded data is shorter than its codewords");
  if (length > blocks * k) damaged("Reed-Solomon coded data holds less than its stated size");
  std::string out;
  out.reserve(length);
  for (std::size_t block = 0; block < blocks && out.size() < length; ++block) {
    // Each codeword gives its first k bytes until length is reached: blocks 3, k 239, length 500
    // take 239, 239 and 22.
    std::size_t n = std::min(k, length - out.size());
    for (std::size_t j = 0; j < n; ++j) out.push_back(coded[block + j * blocks]);
  }
  return out;
}

}  // namespace vel::dwg
