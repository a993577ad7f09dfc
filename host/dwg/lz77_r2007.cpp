#include "host/dwg/dwg_lz77.h"

#include <array>
#include <cstdint>

#include "host/dwg/lz77_output.h"

namespace vel::dwg {

namespace {

// Literal runs are stored shuffled: whole 32-byte blocks, then a tail of 1..31 bytes, each made of
// sub-blocks taken from the source in a fixed order. A sub-block of 1, 2 or 3 bytes is stored
// reversed, one of 4 or 8 as is, one of 16 with its two halves swapped, and a 32-byte block is two
// 16-byte sub-blocks swapped.
struct Piece {
  std::uint8_t size;
  std::uint8_t from;
};
using Pieces = std::array<Piece, 5>;  // unused entries have size 0

constexpr std::array<Pieces, 33> kTail = {{
    {},
    {{{1, 0}}},
    {{{2, 0}}},
    {{{3, 0}}},
    {{{4, 0}}},
    {{{1, 4}, {4, 0}}},
    {{{1, 5}, {4, 1}, {1, 0}}},
    {{{2, 5}, {4, 1}, {1, 0}}},
    {{{8, 0}}},
    {{{1, 8}, {8, 0}}},
    {{{1, 9}, {8, 1}, {1, 0}}},
    {{{2, 9}, {8, 1}, {1, 0}}},
    {{{4, 8}, {8, 0}}},
    {{{1, 12}, {4, 8}, {8, 0}}},
    {{{1, 13}, {4, 9}, {8, 1}, {1, 0}}},
    {{{2, 13}, {4, 9}, {8, 1}, {1, 0}}},
    {{{16, 0}}},
    {{{8, 9}, {1, 8}, {8, 0}}},
    {{{1, 17}, {16, 1}, {1, 0}}},
    {{{3, 16}, {16, 0}}},
    {{{4, 16}, {16, 0}}},
    {{{1, 20}, {4, 16}, {16, 0}}},
    {{{2, 20}, {4, 16}, {16, 0}}},
    {{{3, 20}, {4, 16}, {16, 0}}},
    {{{8, 16}, {16, 0}}},
    {{{8, 17}, {1, 16}, {16, 0}}},
    {{{1, 25}, {8, 17}, {1, 16}, {16, 0}}},
    {{{2, 25}, {8, 17}, {1, 16}, {16, 0}}},
    {{{4, 24}, {8, 16}, {16, 0}}},
    {{{1, 28}, {4, 24}, {8, 16}, {16, 0}}},
    {{{2, 28}, {4, 24}, {8, 16}, {16, 0}}},
    {{{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}}},
    {{{16, 16}, {16, 0}}},
}};

void appendPiece(std::string_view src, Piece p, Lz77Output& out) {
  std::string_view b = src.substr(p.from, p.size);
  switch (p.size) {
    case 1:
    case 2:
    case 3:
      for (std::size_t i = b.size(); i-- > 0;) out.push(b[i]);
      break;
    case 16:
      out.append(b.substr(8, 8));
      out.append(b.substr(0, 8));
      break;
    default:  // 4 and 8
      out.append(b);
      break;
  }
}

void appendShuffled(std::string_view src, Lz77Output& out) {
  out.room(src.size());
  while (src.size() >= 32) {
    for (const Piece& p : kTail[32]) {
      if (p.size != 0) appendPiece(src, p, out);
    }
    src.remove_prefix(32);
  }
  for (const Piece& p : kTail[src.size()]) {
    if (p.size != 0) appendPiece(src, p, out);
  }
}

// The length of a literal run from the opcode that precedes it: opcode + 8, and when that makes
// 0x17 a byte follows, and when that byte is 0xFF 16-bit words follow while they are 0xFFFF.
std::size_t literalLength(std::uint32_t op, Lz77Input& in) {
  std::size_t n = op + 8;
  if (n == 0x17) {
    std::size_t b = in.next();
    n += b;
    if (b == 0xFF) {
      std::size_t w = 0;
      do {
        w = in.next();
        w |= static_cast<std::size_t>(in.next()) << 8;
        n += w;
      } while (w == 0xFFFF);
    }
  }
  return n;
}

struct Match {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// One back-reference; `op` is replaced by the byte whose low three bits give the literal run after
// it (or, when they are 0, whose value leads the next instruction).
Match readMatch(std::uint32_t& op, Lz77Input& in) {
  Match m;
  switch (op >> 4) {
    case 0: {
      m.length = (op & 0x0F) + 0x13;
      m.offset = in.next();
      op = in.next();
      m.length += (op >> 3) & 0x10;
      m.offset += ((op & 0x78) << 5) + 1;
      break;
    }
    case 1: {
      m.length = (op & 0x0F) + 3;
      m.offset = in.next();
      op = in.next();
      m.offset += ((op & 0xF8) << 5) + 1;
      break;
    }
    case 2: {
      m.offset = in.next();
      m.offset |= static_cast<std::size_t>(in.next()) << 8;
      m.length = op & 7;
      if ((op & 8) == 0) {
        op = in.next();
        m.length += op & 0xF8;
      } else {
        ++m.offset;
        m.length += static_cast<std::size_t>(in.next()) << 3;
        op = in.next();
        m.length += (static_cast<std::size_t>(op & 0xF8) << 8) + 0x100;
      }
      break;
    }
    default: {
      m.length = op >> 4;
      m.offset = op & 0x0F;
      op = in.next();
      m.offset += ((op & 0xF8) << 1) + 1;
      break;
    }
  }
  return m;
}

}  // namespace

std::string decompressR2007(std::string_view compressed, std::size_t limit) {
  Lz77Input in(compressed);
  Lz77Output out(limit);
  if (in.atEnd()) return out.take();

  std::uint32_t op = in.next();
  std::size_t literal = 0;
  if ((op & 0xF0) == 0x20) {
    in.skip(2);
    literal = in.next() & 7;
  }

  while (!in.atEnd()) {
    if (literal == 0) literal = literalLength(op, in);
    appendShuffled(in.take(literal), out);
    if (in.atEnd()) break;

    op = in.next();
    Match m = readMatch(op, in);
    for (;;) {
      out.repeat(m.offset, m.length);
      literal = op & 7;
      if (literal != 0 || in.atEnd()) break;
      op = in.next();
      if ((op >> 4) == 0) break;
      if ((op >> 4) == 15) op &= 0x0F;
      m = readMatch(op, in);
    }
  }
  return out.take();
}

}  // namespace vel::dwg
