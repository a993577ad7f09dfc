// The two LZ77 variants of the DWG container: one for R2004 and its successors (an LZO-like
// opcode stream ending with 0x11), one for R2007 (its own opcodes, and literal runs stored with
// their bytes shuffled in blocks). Both decode untrusted input: they throw DwgDamage when the
// input ends early, a back-reference reaches before the start of the output, or the output would
// grow past `limit` (the size the container says the data has).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel::dwg {

std::string decompressR2004(std::string_view in, std::size_t limit);

// R2007 streams carry no end mark: decoding stops when the input is used up.
std::string decompressR2007(std::string_view in, std::size_t limit);

}  // namespace vel::dwg
