// The checksums the DWG container stores beside its data: the 16-bit CRC of the R13-R2000 file
// header, the 32-bit CRC of the R2004 encrypted header, and the running-sum page checksum of
// R2004 pages.
#pragma once

#include <cstdint>
#include <string_view>

namespace vel::dwg {

// Reflected CRC-16 with polynomial 0x8005 (table-driven as the file header expects), seeded.
std::uint16_t crc16(std::uint16_t seed, std::string_view bytes);

// The usual reflected CRC-32 (polynomial 0x04C11DB7), seeded.
std::uint32_t crc32(std::uint32_t seed, std::string_view bytes);

// Two running sums modulo 0xFFF1 (Adler-like), seeded; R2004 page headers and page data.
std::uint32_t pageChecksum(std::uint32_t seed, std::string_view bytes);

}  // namespace vel::dwg
