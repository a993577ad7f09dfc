// Damaged objects of the new kinds: counts larger than the object and truncated fields must end
// the object's decoding with BitOverrun (a warning on the drawing), never a huge allocation or a
// read past the data.
#include <gtest/gtest.h>

#include <functional>

#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {
namespace {

// Just enough of the bit coding for the fields these cases need, most significant bit first.
class Bits {
 public:
  Bits& put(std::uint32_t v, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (n_ % 8 == 0) bytes_.push_back('\0');
      if ((v >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (n_ % 8)));
      ++n_;
    }
    return *this;
  }
  Bits& RL(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) put((v >> (8 * i)) & 0xFF, 8);
    return *this;
  }
  Bits& BL(std::uint32_t v) { return put(0, 2).RL(v); }  // always the full 32 bits
  Bits& BD0() { return put(2, 2); }                      // 0.0
  Bits& B(bool b) { return put(b ? 1 : 0, 1); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::size_t n_ = 0;
};

void decodeBits(const std::string& bytes, void (*decode)(ObjectContext&)) {
  DwgFormat format{1018};
  BitReader data(bytes), handles(std::string_view{});
  DecodedObject object;
  ObjectContext c{format, data, data, handles, object};
  decode(c);
}

TEST(KindsDamage, ImpossibleCountsAndTruncationAreRefused) {
  struct Case {
    const char* name;
    void (*decode)(ObjectContext&);
    Bits bits;
  };
  const Case cases[] = {
      {"spline with two billion knots", decodeSpline,
       Bits().BL(1).BL(3).B(0).B(0).B(0).BD0().BD0().BL(0x7FFFFFFF).BL(4).B(0)},
      {"spline with a negative control point count", decodeSpline,
       Bits().BL(1).BL(3).B(0).B(0).B(0).BD0().BD0().BL(0).BL(0xFFFFFFFF).B(0)},
      {"spline of an unknown form", decodeSpline, Bits().BL(7).BL(3)},
      {"spline with fit points past its end", decodeSpline,
       Bits().BL(2).BL(3).BD0().BD0().BD0().BD0().BD0().BD0().BD0().BL(1000)},
      {"leader with a billion vertices", decodeLeader,
       Bits().B(0).put(2, 2).put(2, 2).BL(1000000000)},
      {"ellipse cut after its centre", decodeEllipse, Bits().BD0().BD0().BD0()},
      {"empty dimension", decodeDimensionLinear, Bits()},
  };
  for (const auto& c : cases)
    EXPECT_THROW(decodeBits(c.bits.bytes(), c.decode), BitOverrun) << c.name;
}

}  // namespace
}  // namespace vel::dwg
