// One object decoded from hand-made bits: an R2000 LINE as the file stores it, and the same
// object damaged in the ways a broken file damages it. Each damage must come back as a problem
// on that object, never as a read past the data.
#include "host/dwg/object_stream.h"

#include <gtest/gtest.h>

#include <functional>

#include "dwg/bit_writer.h"
#include "host/dwg/object_map.h"

namespace vel::dwg {
namespace {

using test::BitWriter;

struct LineObject {
  std::uint64_t handle = 0x2A;
  std::int32_t reactors = 0;
  double x1 = 1.5, y1 = -2.0, x2 = 10.0, y2 = 4.25;
  std::uint64_t layer = 0x10;
  int sizeExtra = 0;  // added to the stored size
  int dataBitsExtra = 0;
};

// The object data of an R2000 LINE in model space, with the object's MS size in front.
std::string lineObject(const LineObject& o) {
  BitWriter data;
  data.BS(19);
  std::size_t sizeAt = data.bitCount();
  data.RL(0);  // patched below
  data.H(0, o.handle);
  data.BS(0);       // no extended data
  data.bit(0);      // no graphic
  data.bits(2, 2);  // model space
  data.BL(o.reactors);
  data.bit(1);      // links are handle ± 1
  data.BS(256);     // colour by layer
  data.BD(1.0);     // linetype scale
  data.bits(0, 2);  // linetype by layer
  data.bits(0, 2);  // plot style by layer
  data.BS(0);       // visible
  data.RC(29);      // lineweight by layer
  data.bit(1);      // Zs are zero
  data.RD(o.x1);
  data.bits(3, 2);
  data.RD(o.x2);  // end x as a full double
  data.RD(o.y1);
  data.bits(3, 2);
  data.RD(o.y2);
  data.bit(1);  // no thickness
  data.bit(1);  // default extrusion
  std::size_t dataBits = data.bitCount();
  data.H(3, 0);  // no extension dictionary
  for (std::int32_t i = 0; i < o.reactors && i < 4; ++i) data.H(4, 0x40 + static_cast<unsigned>(i));
  data.H(5, o.layer);
  std::string bytes = data.bytes();
  std::uint32_t stored = static_cast<std::uint32_t>(static_cast<int>(dataBits) + o.dataBitsExtra);
  // The RL sits at a bit offset; rewrite it bit by bit.
  BitWriter patched;
  BitWriter rl;
  rl.RL(stored);
  for (std::size_t i = 0; i < data.bitCount(); ++i) {
    bool b;
    if (i >= sizeAt && i < sizeAt + 32) {
      std::size_t k = i - sizeAt;
      b = (static_cast<unsigned char>(rl.bytes()[k / 8]) >> (7 - k % 8)) & 1;
    } else {
      b = (static_cast<unsigned char>(bytes[i / 8]) >> (7 - i % 8)) & 1;
    }
    patched.bit(b);
  }
  std::string out;
  int size = static_cast<int>(patched.bytes().size()) + o.sizeExtra;
  out.push_back(static_cast<char>(size & 0xFF));  // MS: one 16-bit word below 0x8000
  out.push_back(static_cast<char>(size >> 8));
  out += patched.bytes();
  out += std::string(2, '\0');  // the CRC
  return out;
}

std::string groupText(const DecodedObject& o) {
  std::string s;
  for (const auto& g : o.groups.groups()) {
    s += std::to_string(g.code) + "=";
    s += g.value == DxfGroup::Value::Text ? g.text : "#" + std::to_string(g.target);
    s += " ";
  }
  return s;
}

ObjectSource r2000(std::string_view objects) {
  return ObjectSource{objects, DwgFormat{1015}, {}};
}

TEST(ObjectStream, DecodesAnR2000Line) {
  std::string bytes = lineObject({});
  ObjectOutcome out = decodeObjectAt(r2000(bytes), 0x2A, 0);
  ASSERT_TRUE(out.object) << out.problem;
  EXPECT_EQ(out.kind, "LINE");
  EXPECT_EQ(out.object->entityMode, 2);
  EXPECT_EQ(groupText(*out.object),
            "100=AcDbEntity 8=#16 100=AcDbLine 10=1.5 20=-2.0 30=0.0 11=10.0 21=4.25 31=0.0 ");
}

TEST(ObjectStream, DamageBecomesAProblemOfThatObject) {
  struct Case {
    const char* note;
    LineObject object;
    std::uint64_t handle;
    std::int64_t offset;
    const char* problem;  // part of the message
  } cases[] = {
      {"size past the data", {.sizeExtra = 40}, 0x2A, 0, "past the object data"},
      {"data bits past the object", {.dataBitsExtra = 4000}, 0x2A, 0, "larger than the object"},
      {"offset outside the data", {}, 0x2A, 5000, "outside the object data"},
      {"negative offset", {}, 0x2A, -1, "outside the object data"},
      {"another object's handle", {}, 0x2B, 0, "names itself"},
      {"reactors beyond the handles", {.reactors = 1000000}, 0x2A, 0, "reactors"},
  };
  for (const auto& c : cases) {
    std::string bytes = lineObject(c.object);
    ObjectOutcome out = decodeObjectAt(r2000(bytes), c.handle, c.offset);
    EXPECT_FALSE(out.object) << c.note;
    EXPECT_NE(out.problem.find(c.problem), std::string::npos) << c.note << ": " << out.problem;
  }
}

TEST(ObjectStream, EveryCutOfTheObjectIsRefused) {
  std::string bytes = lineObject({});
  for (std::size_t cut = 0; cut + 2 < bytes.size(); ++cut) {
    std::string shorter = bytes.substr(0, cut);
    ObjectOutcome out = decodeObjectAt(r2000(shorter), 0x2A, 0);
    EXPECT_FALSE(out.object) << "cut at " << cut;
  }
}

TEST(ObjectMap, DamagedMapsAreRefused) {
  struct Case {
    const char* note;
    std::string section;
  } cases[] = {
      {"empty", ""},
      {"run larger than the section", std::string("\x00\x40\x01\x02", 4)},
      {"no closing run", std::string("\x00\x04\x01\x02\x00\x00", 6)},
  };
  for (const auto& c : cases) EXPECT_THROW(readObjectMap(c.section), BitOverrun) << c.note;
}

}  // namespace
}  // namespace vel::dwg
