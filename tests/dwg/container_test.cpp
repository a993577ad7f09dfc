// The container layer on the sample drawings of every version, and on damaged copies of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/dwg_fixtures.h"
#include "failure_of.h"
#include "host/dwg/dwg_checksums.h"
#include "host/dwg/dwg_sections.h"
#include "vel/platform/text.h"

namespace vel::dwg {
namespace {

using test::sample;

// The first 16 bytes that the header and the classes sections must begin with in every sample,
// compared byte for byte.
constexpr std::string_view kHeaderStart =
    "\xCF\x7B\x1F\x23\xFD\xDE\x38\xA9\x5F\x7C\x68\xB8\x4E\x6D\x33\x5F";
constexpr std::string_view kClassesStart =
    "\x8D\xA1\xC4\xB8\xC4\xA9\xF8\xC5\xC0\xDC\xF4\x5F\xE7\xCF\xB6\x8A";

// A modular char: 7 bits a byte, low first, the last byte's bit 6 the sign.
std::int64_t modularChar(std::string_view b, std::size_t& at) {
  std::int64_t v = 0;
  int shift = 0;
  for (;;) {
    // at is advanced past every byte read, so the caller continues right after the value; b.at
    // throws std::out_of_range if the value runs off the end.
    auto c = static_cast<std::uint8_t>(b.at(at++));
    if (c & 0x80) {
      v |= static_cast<std::int64_t>(c & 0x7F) << shift;
      shift += 7;
      continue;
    }
    // The last byte gives only 6 bits; e.g. 0x82 0x01 gives 2 + (1 << 7) = 130, and a single last
    // byte 0x45 gives -5.
    v |= static_cast<std::int64_t>(c & 0x3F) << shift;
    return (c & 0x40) ? -v : v;
  }
}

// The object offsets of an object map: big-endian sized chunks of (handle, offset) deltas, each
// followed by a CRC, ending with a chunk of size 2.
std::vector<std::uint64_t> objectOffsets(std::string_view map) {
  std::vector<std::uint64_t> offsets;
  std::size_t at = 0;
  for (;;) {
    // The chunk size counts its own two bytes, since the chunk's data runs from at + 2 up to at +
    // size.
    std::size_t size =
        (static_cast<std::uint8_t>(map.at(at)) << 8) | static_cast<std::uint8_t>(map.at(at + 1));
    // A chunk of size 2 has no data and ends the map.
    if (size == 2) return offsets;
    EXPECT_LE(size, 2040u) << "at " << at;
    // A larger size fails the test above and ends the walk, so the loop does not read far past a
    // broken map.
    if (size > 2040) return offsets;
    std::size_t end = at + size;
    std::size_t p = at + 2;
    std::int64_t offset = 0;
    while (p < end) {
      // Handle deltas are read only to step past them; offsets are summed, so deltas 100, 50, -20
      // give 100, 150, 130.
      modularChar(map, p);  // handle delta
      offset += modularChar(map, p);
      offsets.push_back(static_cast<std::uint64_t>(offset));
    }
    // The two CRC bytes are skipped without being checked.
    at = end + 2;  // the chunk's CRC
  }
}

// A modular short: 15 bits a little-endian word, the top bit saying another word follows.
std::uint64_t modularShort(std::string_view b, std::size_t at) {
  // at is taken by value, so unlike modularChar the caller's position does not move.
  std::uint64_t v = 0;
  for (int shift = 0;; shift += 15) {
    std::uint16_t w =
        static_cast<std::uint8_t>(b.at(at)) | (static_cast<std::uint8_t>(b.at(at + 1)) << 8);
    at += 2;
    // E.g. words 0x8001 then 0x0001 give 1 + (1 << 15) = 32769.
    v |= static_cast<std::uint64_t>(w & 0x7FFF) << shift;
    if (!(w & 0x8000)) return v;
  }
}

struct Sample {
  const char* file;
  DwgVersion version;
  int maintenance;
  std::size_t minObjects;  // object map entries, at least
};

class SampleSections : public ::testing::TestWithParam<Sample> {};

TEST_P(SampleSections, HoldEveryMainSectionWhereItsReaderExpectsIt) {
  const Sample& s = GetParam();
  std::string file = sample(s.file);
  DwgSections d = readDwgSections(file, s.file);
  EXPECT_EQ(d.version, s.version);
  // Characters 7 to 12 of a sample name such as "sample_AC1015.dwg" are its version magic
  // "AC1015"; the same substring names each instantiation.
  EXPECT_EQ(d.magic, std::string_view(s.file).substr(7, 6));
  EXPECT_EQ(d.maintenanceVersion, s.maintenance);
  EXPECT_EQ(d.codePage, 30);  // ANSI_1252
  EXPECT_EQ(std::string_view(d.header).substr(0, 16), kHeaderStart);
  EXPECT_EQ(std::string_view(d.classes).substr(0, 16), kClassesStart);
  // Map offsets are added to objectsBase below, so this also fixes where each object is looked up.
  EXPECT_EQ(d.objectsBase, 0u);

  // Every entry of the object map points at an object whose stated size fits in the objects.
  std::vector<std::uint64_t> offsets = objectOffsets(d.handles);
  EXPECT_GE(offsets.size(), s.minObjects);
  for (std::uint64_t offset : offsets) {
    // Two bytes must lie inside the objects before modularShort reads its first word; ASSERT ends
    // the test on a bad offset rather than letting modularShort throw.
    ASSERT_LT(offset + 2, d.objects.size()) << s.file;
    std::uint64_t size = modularShort(d.objects, d.objectsBase + offset);
    EXPECT_GT(size, 0u) << s.file << " object at " << offset;
    EXPECT_LE(offset + size, d.objects.size()) << s.file << " object at " << offset;
  }
  // Named sections in others, and the first four bytes of the preview, are only checked for R2004
  // and later.
  if (s.version >= DwgVersion::kR2004) {
    EXPECT_EQ(d.others.count("AcDb:AuxHeader"), 1u);
    EXPECT_EQ(d.others.count("AcDb:Template"), 1u);
    EXPECT_EQ(d.others.at("AcDb:Preview").substr(0, 4), "\x1F\x25\x6D\x07");
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryVersion, SampleSections,
    ::testing::Values(Sample{"sample_AC1014.dwg", DwgVersion::kR14, 10, 500},
                      Sample{"sample_AC1015.dwg", DwgVersion::kR2000, 15, 500},
                      Sample{"sample_AC1018.dwg", DwgVersion::kR2004, 104, 500},
                      Sample{"sample_AC1021.dwg", DwgVersion::kR2007, 50, 500},
                      Sample{"sample_AC1024.dwg", DwgVersion::kR2010, 226, 500},
                      Sample{"sample_AC1027.dwg", DwgVersion::kR2013, 125, 500},
                      Sample{"sample_AC1032.dwg", DwgVersion::kR2018, 0, 500}),
    [](const auto& info) { return std::string(info.param.file).substr(7, 6); });

// An R2000 file header whose CRC is made right again after a locator was changed, so that what
// is refused is the locator itself.
std::string withLocatorCrc(std::string b) {
  // Byte 0x15 holds the number of locator records, 9 bytes each from 0x19, so the CRC follows
  // them: with 3 records it sits at 0x19 + 27 = 0x34.
  std::size_t count = static_cast<std::uint8_t>(b[0x15]);
  std::size_t at = 0x19 + 9 * count;
  static constexpr std::uint16_t kXor[] = {0xA598, 0x8101, 0x3CC4, 0x8461};
  // The CRC of everything before it is xored with a constant picked by the record count, so only
  // counts 3 to 6 can index kXor.
  std::uint16_t crc = crc16(0, std::string_view(b).substr(0, at)) ^ kXor[count - 3];
  // The CRC is stored low byte first.
  b[at] = static_cast<char>(crc & 0xFF);
  b[at + 1] = static_cast<char>(crc >> 8);
  return b;
}

struct Damage {
  const char* note;
  const char* file;
  // Turns a sample's bytes into the damaged copy that is handed to the reader.
  std::string (*mutate)(std::string);
  const char* says;  // part of the message
};

// Each case damages one sample by cutting it, by test::flipped at a fixed offset or by a direct
// edit, and names words that the refusal must contain.
const Damage kDamage[] = {
    {"empty file", "sample_AC1015.dwg", [](std::string) { return std::string(); }, "too short"},
    {"unknown version", "sample_AC1015.dwg",
     [](std::string b) { return b.replace(0, 6, "AC1099"); }, "version"},
    {"R2000 cut in half", "sample_AC1015.dwg",
     [](std::string b) { return test::truncated(b, b.size() / 2); }, "past the end"},
    {"R2000 locator CRC", "sample_AC1015.dwg", [](std::string b) { return test::flipped(b, 0x1E); },
     "CRC"},
    {"R2000 locator pointing past the end", "sample_AC1015.dwg",
     [](std::string b) {
       // 0x7F makes record 0 reach far beyond the file; the CRC is then redone, so the refusal has
       // to come from the bounds check and not from the CRC.
       b[0x1D] = '\x7F';  // size of record 0, high byte
       return withLocatorCrc(b);
     },
     "runs past the end"},
    {"R14 cut after its header", "sample_AC1014.dwg",
     [](std::string b) { return test::truncated(b, 0x100); }, "past the end"},
    {"R2004 cut inside the file header", "sample_AC1018.dwg",
     [](std::string b) { return test::truncated(b, 0xC0); }, "file header"},
    {"R2004 cut in half", "sample_AC1018.dwg",
     [](std::string b) { return test::truncated(b, b.size() / 2); }, "past the end"},
    {"R2004 encrypted header", "sample_AC1018.dwg",
     [](std::string b) { return test::flipped(b, 0x80 + 0x54); }, "CRC"},
    {"R2010 data page byte", "sample_AC1024.dwg",
     [](std::string b) { return test::flipped(b, 0x100 + 0x20 + 40); }, "checksum"},
    {"R2013 data page header", "sample_AC1027.dwg",
     [](std::string b) { return test::flipped(b, 0x100 + 8); }, "page"},
    {"R2018 cut near the end (maps are last)", "sample_AC1032.dwg",
     [](std::string b) { return test::truncated(b, b.size() - 0x400); }, "past the end"},
    {"R2007 cut inside the file header", "sample_AC1021.dwg",
     [](std::string b) { return test::truncated(b, 0x300); }, "file header"},
    {"R2007 file header byte", "sample_AC1021.dwg",
     [](std::string b) { return test::flipped(b, 0x80 + 100); }, "Reed-Solomon"},
    {"R2007 page map byte", "sample_AC1021.dwg",
     [](std::string b) { return test::flipped(b, 0x480 + 7); }, "Reed-Solomon"},
    {"R2007 cut in half", "sample_AC1021.dwg",
     [](std::string b) { return test::truncated(b, b.size() / 2); }, "past"},
};

class DamagedSample : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSample, IsRefusedNamingTheFileAndTheFault) {
  const Damage& d = GetParam();
  std::string bytes = d.mutate(sample(d.file));
  // Every damaged copy is passed under the name plan.dwg, so the message must name what the caller
  // gave and not the sample it came from.
  Failure f = testing::failureOf([&] { readDwgSections(bytes, "plan.dwg"); });
  std::string text = toUtf8(f.description());
  EXPECT_NE(text.find("plan.dwg"), std::string::npos) << text;
  EXPECT_NE(text.find(d.says), std::string::npos) << d.note << ": " << text;
}

// Parameter names are built from the index because gtest allows only letters, digits and
// underscores in them, and the notes contain spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSample, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace vel::dwg
