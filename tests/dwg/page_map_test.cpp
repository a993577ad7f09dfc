// R2004 page maps rewritten with a fault and stored back into a sample with every checksum made
// right again, so that the fault itself, not a checksum, is what the reader must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dwg/dwg_fixtures.h"
#include "failure_of.h"
#include "host/dwg/dwg_checksums.h"
#include "host/dwg/dwg_lz77.h"
#include "host/dwg/dwg_sections.h"
#include "vel/platform/text.h"

namespace vel::dwg {
namespace {

std::uint32_t u32At(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}
void putU32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The file header at 0x80 is XORed with a fixed stream; applying it twice gives the bytes back.
std::string xorHeader(std::string_view h) {
  std::string out(h);
  std::uint32_t seed = 1;
  for (char& c : out) {
    seed = seed * 0x343FD + 0x269EC3;
    c = static_cast<char>(static_cast<std::uint8_t>(c) ^ static_cast<std::uint8_t>(seed >> 16));
  }
  return out;
}

// Literal runs only: a valid stream for the R2004 decoder that any length of data fits in.
std::string storedUncompressed(std::string_view data) {
  std::size_t n = data.size();
  std::string s;
  if (n <= 18) {
    s.push_back(static_cast<char>(n - 3));
  } else {
    std::size_t rest = n - 18;
    std::size_t zeros = (rest - 1) / 0xFF;
    s.push_back('\0');
    s.append(zeros, '\0');
    s.push_back(static_cast<char>(rest - zeros * 0xFF));
  }
  s.append(data);
  s.push_back('\x11');
  return s;
}

// The sample with its page map replaced by what `edit` makes of the decoded map, appended at the
// end of the file and pointed at from a re-encrypted file header with its CRC made right.
template <class Edit>
std::string withPageMap(std::string file, Edit edit) {
  std::string header = xorHeader(std::string_view(file).substr(0x80, 0x6C));
  std::size_t mapAt = u32At(header, 0x54) + 0x100;
  std::uint32_t size = u32At(file, mapAt + 4);
  std::uint32_t compressed = u32At(file, mapAt + 8);
  std::string map = decompressR2004(std::string_view(file).substr(mapAt + 0x14, compressed), size);
  edit(map);

  std::string data = storedUncompressed(map);
  std::string page(0x14, '\0');
  putU32(page, 0, 0x41630E3B);
  putU32(page, 4, static_cast<std::uint32_t>(map.size()));
  putU32(page, 8, static_cast<std::uint32_t>(data.size()));
  putU32(page, 12, 2);
  putU32(page, 16, pageChecksum(pageChecksum(0, page), data));
  file.resize((file.size() + 0x1F) & ~std::size_t{0x1F}, '\0');
  std::size_t newAt = file.size();
  file += page + data;

  putU32(header, 0x54, static_cast<std::uint32_t>(newAt - 0x100));
  putU32(header, 0x58, 0);
  putU32(header, 0x68, 0);
  putU32(header, 0x68, crc32(0, header));
  file.replace(0x80, 0x6C, xorHeader(header));
  return file;
}

std::string refusal(const std::string& bytes) {
  Failure f = testing::failureOf([&] { readDwgSections(bytes, "plan.dwg"); });
  return toUtf8(f.description());
}

TEST(RewrittenPageMap, UnchangedStillReads) {
  // The rewriting itself is sound: a map stored back as it was reads as before.
  std::string file = withPageMap(test::sample("sample_AC1018.dwg"), [](std::string&) {});
  DwgSections d = readDwgSections(file, "plan.dwg");
  EXPECT_EQ(d.objects, readDwgSections(test::sample("sample_AC1018.dwg"), "a").objects);
}

TEST(RewrittenPageMap, APageListedTwiceIsRefused) {
  std::string file = withPageMap(test::sample("sample_AC1018.dwg"), [](std::string& map) {
    map.replace(8, 4, map.substr(0, 4));  // the second entry takes the first one's number
  });
  EXPECT_NE(refusal(file).find("lists page 1 twice"), std::string::npos) << refusal(file);
}

TEST(RewrittenPageMap, APageRunningPastTheEndIsRefused) {
  // The first page grows past the end of the file, so every page after it lies beyond the end.
  std::string file = withPageMap(test::sample("sample_AC1032.dwg"),
                                 [](std::string& map) { putU32(map, 4, 0x7FFFFF00); });
  EXPECT_NE(refusal(file).find("past the end of the file"), std::string::npos) << refusal(file);
}

}  // namespace
}  // namespace vel::dwg
