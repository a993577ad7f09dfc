// Writes values the way a DWG packs them, for tests that hand-make the bits of an object.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vel::dwg::test {

class BitWriter {
 public:
  void bit(bool b) {
    if (n_ % 8 == 0) bytes_.push_back('\0');
    if (b) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (n_ % 8)));
    ++n_;
  }
  void bits(unsigned v, int count) {
    for (int i = count - 1; i >= 0; --i) bit((v >> i) & 1);
  }
  void B(bool v) { bit(v); }
  void RC(unsigned v) { bits(v & 0xFF, 8); }
  void RS(unsigned v) {
    RC(v);
    RC(v >> 8);
  }
  void RL(std::uint32_t v) {
    RS(v & 0xFFFF);
    RS(v >> 16);
  }
  void RD(double d) {
    auto v = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i) RC(static_cast<unsigned>(v >> (8 * i)));
  }
  void RD2(double x, double y) {
    RD(x);
    RD(y);
  }
  void BS(int v) {
    if (v == 0) return bits(2, 2);
    if (v == 256) return bits(3, 2);
    if (v > 0 && v < 256) return bits(1, 2), RC(static_cast<unsigned>(v));
    bits(0, 2);
    RS(static_cast<unsigned>(v));
  }
  void BL(std::int32_t v) {
    if (v == 0) return bits(2, 2);
    bits(0, 2);
    RL(static_cast<std::uint32_t>(v));
  }
  void BD(double d) {
    if (d == 1.0) return bits(1, 2);
    if (d == 0.0) return bits(2, 2);
    bits(0, 2);
    RD(d);
  }
  void BD3(double x, double y, double z) {
    BD(x);
    BD(y);
    BD(z);
  }
  // A text up to R2004: bitshort length, then the bytes.
  void TV(const std::string& s) {
    BS(static_cast<int>(s.size()));
    for (char ch : s) RC(static_cast<unsigned char>(ch));
  }
  // A text from R2007: bitshort length in UTF-16 units, then the units (ASCII here).
  void TU(const std::string& s) {
    BS(static_cast<int>(s.size()));
    for (char ch : s) RS(static_cast<unsigned char>(ch));
  }
  void H(unsigned code, std::uint64_t value) {
    int count = 0;
    for (auto v = value; v; v >>= 8) ++count;
    bits(code, 4);
    bits(static_cast<unsigned>(count), 4);
    for (int i = count - 1; i >= 0; --i) RC(static_cast<unsigned>(value >> (8 * i)));
  }
  std::size_t bitCount() const { return n_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t n_ = 0;
};

}  // namespace vel::dwg::test
