/*
 * Checksums the DWG container keeps, all seeded so a long span can be summed piece by piece. The
 * two CRC tables are built at compile time from the reflected polynomials.
 */
#include "host/dwg/dwg_checksums.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vel::dwg {

namespace {

template <typename T, T kReflectedPoly>
constexpr std::array<T, 256> crcTable() {
  // Entry i is i shifted right through eight rounds, XORed with the polynomial whenever the low
  // bit was set, which gives the usual byte-at-a-time table.
  std::array<T, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    T c = static_cast<T>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<T>((c >> 1) ^ kReflectedPoly) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr auto kCrc16 = crcTable<std::uint16_t, 0xA001>();
constexpr auto kCrc32 = crcTable<std::uint32_t, 0xEDB88320u>();

}  // namespace

std::uint16_t crc16(std::uint16_t seed, std::string_view bytes) {
  std::uint16_t c = seed;
  for (char b : bytes)
    c = static_cast<std::uint16_t>((c >> 8) ^ kCrc16[(c ^ static_cast<std::uint8_t>(b)) & 0xFF]);
  return c;
}

std::uint32_t crc32(std::uint32_t seed, std::string_view bytes) {
  // Inverting on entry and exit means seed 0 gives the plain CRC-32, and passing a result back as
  // the seed continues it: crc32(crc32(0, a), b) equals the CRC of a followed by b.
  std::uint32_t c = ~seed;
  for (char b : bytes) c = (c >> 8) ^ kCrc32[(c ^ static_cast<std::uint8_t>(b)) & 0xFF];
  return ~c;
}

std::uint32_t pageChecksum(std::uint32_t seed, std::string_view bytes) {
  // The seed splits as the result packs, low half sum1 and high half sum2, so chaining works here
  // too.
  std::uint32_t sum1 = seed & 0xFFFF;
  std::uint32_t sum2 = seed >> 16;
  // 0x15B0 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
  constexpr std::size_t kRun = 0x15B0;
  for (std::size_t at = 0; at < bytes.size(); at += kRun) {
    std::size_t end = std::min(bytes.size(), at + kRun);
    for (std::size_t i = at; i < end; ++i) {
      sum1 += static_cast<std::uint8_t>(bytes[i]);
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

}  // namespace vel::dwg
