#include "host/dwg/dwg_lz77.h"

#include <cstdint>

#include "host/dwg/lz77_output.h"

namespace vel::dwg {

namespace {

// A literal length opcode (high nibble clear): 1..15 mean that plus 3; 0 starts a run of bytes
// where each 0 adds 255 and the first non-zero byte adds itself and ends it, on top of 15.
std::size_t literalLength(std::uint8_t op, Lz77Input& in) {
  std::size_t n = op & 0x0F;
  if (n == 0) {
    n = 0x0F;
    for (std::uint8_t b = in.next();; b = in.next()) {
      if (b != 0) {
        n += b;
        break;
      }
      n += 0xFF;
      if (n > (std::size_t{1} << 31)) damaged("compressed data has an endless literal length");
    }
  }
  return n + 3;
}

// A match length held in the low `bits` of the opcode, or when they are 0 in the bytes after it.
std::size_t matchLength(std::uint8_t op, std::uint8_t bits, Lz77Input& in) {
  std::size_t n = op & bits;
  if (n == 0) {
    for (std::uint8_t b = in.next();; b = in.next()) {
      if (b != 0) {
        n += b + bits;
        break;
      }
      n += 0xFF;
      if (n > (std::size_t{1} << 31)) damaged("compressed data has an endless match length");
    }
  }
  return n + 2;
}

}  // namespace

std::string decompressR2004(std::string_view compressed, std::size_t limit) {
  Lz77Input in(compressed);
  Lz77Output out(limit);

  std::uint8_t op = in.next();
  // A first byte above 0x11 is a literal run of (byte - 17) on its own, as in LZO.
  if (op > 0x11) {
    out.append(in.take(op - 0x11));
    op = in.next();
  }
  if ((op & 0xF0) == 0) {
    out.append(in.take(literalLength(op, in)));
    op = in.next();
  }

  while (op != 0x11) {
    std::size_t count = 0;
    std::size_t offset = 0;
    std::uint8_t litBits = 0;
    if (op >= 0x40) {
      count = (op >> 4) - 1;
      std::uint8_t op2 = in.next();
      offset = ((static_cast<std::size_t>(op2) << 2) | ((op >> 2) & 3)) + 1;
      litBits = op & 3;
    } else if (op >= 0x20) {
      count = matchLength(op, 0x1F, in);
      std::uint8_t first = in.next();
      offset = ((first >> 2) | (static_cast<std::size_t>(in.next()) << 6)) + 1;
      litBits = first & 3;
    } else if (op >= 0x10) {
      count = matchLength(op, 0x07, in);
      std::uint8_t first = in.next();
      // Bit 3 of the opcode is the offset's bit 14; these far matches start at 0x4000.
      offset = (static_cast<std::size_t>(op & 8) << 11) + (first >> 2) +
               (static_cast<std::size_t>(in.next()) << 6) + 0x4000;
      litBits = first & 3;
    } else {
      damaged("compressed data has an instruction where a literal length cannot be");
    }
    out.repeat(offset, count);

    if (litBits != 0) {
      out.append(in.take(litBits));
      op = in.next();
    } else {
      op = in.next();
      if ((op & 0xF0) == 0) {
        out.append(in.take(literalLength(op, in)));
        op = in.next();
      }
    }
  }
  return out.take();
}

}  // namespace vel::dwg
