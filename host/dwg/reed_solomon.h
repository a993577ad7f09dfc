// R2007 stores its file header, maps and data pages as Reed-Solomon (255, k) codewords, several
// interleaved byte by byte: codeword i owns bytes i, i + n, i + 2n ... of n codewords, its k data
// bytes first and its parity after them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel::dwg {

constexpr std::size_t kRsCodeword = 255;
constexpr std::size_t kRsSystemData = 239;  // file header, page map, section map
constexpr std::size_t kRsPageData = 251;    // data pages

// The first `length` data bytes of `blocks` interleaved codewords of k data bytes each; throws
// DwgDamage when `coded` is shorter than the codewords or `length` longer than their data.
std::string deinterleave(std::string_view coded, std::size_t blocks, std::size_t k,
                         std::size_t length);

// Whether `blocks` interleaved codewords of k data bytes are intact: every syndrome is zero
// (codeword byte t is the coefficient of x^t; the generator's roots are alpha^1 .. alpha^(255-k)
// over the field of the system or the data pages). Damage is only detected, not corrected.
bool codewordsIntact(std::string_view coded, std::size_t blocks, std::size_t k);

}  // namespace vel::dwg
