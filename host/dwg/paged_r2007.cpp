// The R2007 container: a Reed-Solomon coded file header whose compressed body points at the page
// map and the section map (system pages, coded and compressed), then data pages, each coded with
// its codewords interleaved and compressed with the R2007 LZ77 variant.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/dwg/dwg_damage.h"
#include "host/dwg/dwg_lz77.h"
#include "host/dwg/paged_sections.h"
#include "host/dwg/reed_solomon.h"

namespace vel::dwg {

namespace {

constexpr std::size_t kFileHeaderAt = 0x80;
// The file header occupies 0x3D8 coded bytes at 0x80, made of three interleaved codewords.
constexpr std::size_t kFileHeaderCoded = 0x3D8;
constexpr std::size_t kFileHeaderBlocks = 3;
constexpr std::size_t kFileHeaderBody = 0x110;
// Page map offsets, for system and data pages alike, count from 0x480.
constexpr std::size_t kPagesStart = 0x480;
// This bounds how many copies of a system page are accepted.
constexpr std::uint64_t kMaxCorrection = 64;
constexpr std::uint64_t kMaxSections = 4096;

struct FileHeader {
  std::uint64_t pagesMapCorrection = 0;
  std::uint64_t pagesMapOffset = 0;
  std::uint64_t pagesMapCompressed = 0;
  std::uint64_t pagesMapSize = 0;
  std::uint64_t sectionsMapCompressed = 0;
  std::uint64_t sectionsMapId = 0;
  std::uint64_t sectionsMapSize = 0;
  std::uint64_t sectionsMapCorrection = 0;
};

std::uint64_t u64At(std::string_view b, std::size_t at) {
  return ByteReader(b.substr(at, 8), "the file header").u64();
}

FileHeader readFileHeader(std::string_view file) {
  if (file.size() < kPagesStart) damaged("the file ends inside its file header");
  // The codewords are checked before they are deinterleaved, so damage is reported and not
  // decoded.
  if (!codewordsIntact(file.substr(kFileHeaderAt, kFileHeaderCoded), kFileHeaderBlocks,
                       kRsSystemData))
    damaged("the file header is damaged (its Reed-Solomon check fails)");
  std::string coded = deinterleave(file.substr(kFileHeaderAt, kFileHeaderCoded), kFileHeaderBlocks,
                                   kRsSystemData, kFileHeaderBlocks * kRsSystemData);
  ByteReader r(coded, "the file header");
  r.skip(0x18);
  // A negative length means the body is stored as is, with the length's absolute value in bytes. A
  // positive length means the body is compressed.
  std::int32_t length = r.i32();
  r.skip(4);
  // The value is widened before negation so the most negative 32-bit length cannot overflow.
  std::size_t n = length < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(length))
                             : static_cast<std::size_t>(length);
  if (n > r.remaining()) damaged("the file header states an impossible length");
  std::string_view data = r.take(n);
  std::string body = length < 0 ? std::string(data) : decompressR2007(data, kFileHeaderBody);
  // The fields below are read at fixed offsets up to 0xE0, so a shorter body is refused.
  if (body.size() < kFileHeaderBody) damaged("the file header decodes to less than it should");
  FileHeader h;
  h.pagesMapCorrection = u64At(body, 0x18);
  h.pagesMapOffset = u64At(body, 0x38);
  h.pagesMapCompressed = u64At(body, 0x50);
  h.pagesMapSize = u64At(body, 0x58);
  h.sectionsMapCompressed = u64At(body, 0xB0);
  h.sectionsMapId = u64At(body, 0xC0);
  h.sectionsMapSize = u64At(body, 0xC8);
  h.sectionsMapCorrection = u64At(body, 0xD8);
  return h;
}

// A system page: its compressed data, padded to 8 bytes, repeated `correction` times, then coded
// as interleaved (255, 239) codewords. The first copy is enough.
std::string readSystemPage(std::string_view file, std::uint64_t offset, std::uint64_t compressed,
                           std::uint64_t size, std::uint64_t correction, const std::string& what) {
  std::size_t limit = sectionSizeLimit(file.size());
  // Between 1 and 64 copies are accepted.
  if (correction == 0 || correction > kMaxCorrection || compressed > limit || size > limit)
    damaged(what + " states impossible sizes");
  // For example, 0x1D compressed bytes pad to 0x20, and 3 copies make 0x60 bytes, spread over
  // ceil(0x60 / kRsSystemData) codewords.
  std::uint64_t padded = (compressed + 7) & ~std::uint64_t{7};
  std::uint64_t total = padded * correction;
  std::uint64_t blocks = (total + kRsSystemData - 1) / kRsSystemData;
  // This relies on readFileHeader having checked that the file is at least kPagesStart long, and
  // the offset test comes first so the subtraction cannot underflow.
  if (offset > file.size() - kPagesStart ||
      blocks > (file.size() - kPagesStart - offset) / kRsCodeword)
    damaged(what + " runs past the end of the file");
  std::string_view coded = file.substr(kPagesStart + offset, blocks * kRsCodeword);
  if (!codewordsIntact(coded, blocks, kRsSystemData))
    damaged(what + " is damaged (its Reed-Solomon check fails)");
  // Only the first copy's compressed bytes are taken from the deinterleaved data.
  std::string data = deinterleave(coded, blocks, kRsSystemData, compressed);
  // When the compressed size is not smaller than the plain size, the page is stored as is.
  if (compressed >= size) return data.substr(0, size);
  std::string out = decompressR2007(data, size);
  if (out.size() != size) damaged(what + " decompresses to less than its stated size");
  return out;
}

struct PagePlace {
  std::uint64_t offset = 0;  // from kPagesStart
  std::uint64_t size = 0;
};

std::map<std::uint64_t, PagePlace> readPageMap(std::string_view file, const FileHeader& h) {
  std::string map = readSystemPage(file, h.pagesMapOffset, h.pagesMapCompressed, h.pagesMapSize,
                                   h.pagesMapCorrection, "the page map");
  ByteReader r(map, "the page map");
  std::map<std::uint64_t, PagePlace> pages;
  std::uint64_t offset = 0;
  // Each entry is 16 bytes: a size and a signed id.
  while (r.remaining() >= 16) {
    std::uint64_t size = r.u64();
    std::int64_t id = r.i64();
    std::uint64_t key =
        id < 0 ? 0 - static_cast<std::uint64_t>(id) : static_cast<std::uint64_t>(id);
    if (!pages.emplace(key, PagePlace{offset, size}).second)
      damaged("the page map lists page " + std::to_string(key) + " twice");
    if (size > file.size()) damaged("the page map states an impossible page size");
    // Every entry advances the position, so pages follow one another from kPagesStart.
    offset += size;
  }
  return pages;
}

struct PageRef {
  std::uint64_t offset = 0;  // in the section
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  std::uint64_t compressed = 0;
};

struct Descriptor {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t encrypted = 0;
  std::uint64_t encoding = 0;
  std::vector<PageRef> pages;
};

std::string asciiName(std::string_view utf16) {
  std::string name;
  // The name is UTF-16LE. It stops at a NUL or at an odd trailing byte, and each non-ASCII unit
  // becomes '?'.
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    char16_t c = static_cast<char16_t>(static_cast<std::uint8_t>(utf16[i]) |
                                       (static_cast<std::uint8_t>(utf16[i + 1]) << 8));
    if (c == 0) break;
    name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  return name;
}

std::vector<Descriptor> readSectionMap(std::string_view map) {
  ByteReader r(map, "the section map");
  std::vector<Descriptor> out;
  // The fixed fields of a descriptor are eight 64-bit values, 64 bytes in all.
  while (r.remaining() >= 64) {
    if (out.size() >= kMaxSections)
      damaged("the section map lists an impossible number of sections");
    Descriptor d;
    d.size = r.u64();
    r.skip(8);  // largest page
    d.encrypted = r.u64();
    r.skip(8);  // hash of the name
    std::uint64_t nameBytes = r.u64();
    r.skip(8);
    d.encoding = r.u64();
    std::uint64_t pageCount = r.u64();
    if (nameBytes > r.remaining()) damaged("the section map holds a name longer than itself");
    d.name = asciiName(r.take(nameBytes));
    // Each page reference is seven 64-bit values, 56 bytes in all.
    if (pageCount > r.remaining() / 56)
      damaged("section " + d.name + " lists more pages than the section map holds");
    for (std::uint64_t i = 0; i < pageCount; ++i) {
      PageRef p;
      p.offset = r.u64();
      r.skip(8);  // page size in the file
      p.id = r.u64();
      p.size = r.u64();
      p.compressed = r.u64();
      r.skip(16);  // checksum, CRC
      d.pages.push_back(p);
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::string readSection(std::string_view file, const Descriptor& d,
                        const std::map<std::uint64_t, PagePlace>& pages) {
  const std::string what = "section " + d.name;
  if (d.size > sectionSizeLimit(file.size())) damaged(what + " states an impossible size");
  if (d.encrypted == 1) damaged(what + " is encrypted (the drawing has a password)");
  // Encoding 1 stores page data as is, and encoding 4 codes it as interleaved codewords.
  if (d.encoding != 1 && d.encoding != 4) damaged(what + " has an unknown encoding");
  std::string out(d.size, '\0');
  std::set<std::uint64_t> used;
  std::uint64_t filledTo = 0;
  for (const PageRef& ref : d.pages) {
    const std::string page = what + " page " + std::to_string(ref.id);
    auto place = pages.find(ref.id);
    if (place == pages.end()) damaged(page + " is not in the page map");
    if (!used.insert(ref.id).second)
      damaged(what + " uses page " + std::to_string(ref.id) + " twice");
    // Unlike R2004, each page must fit inside the stated size and come after the page before it.
    // That is why the copy below needs no resize.
    if (ref.offset < filledTo || ref.offset > d.size || ref.size > d.size - ref.offset)
      damaged(page + " lies outside its section");
    std::uint64_t at = kPagesStart + place->second.offset;
    std::uint64_t stored = place->second.size;
    if (at > file.size() || stored > file.size() - at)
      damaged(page + " runs past the end of the file");
    std::string_view raw = file.substr(at, stored);
    // Data is padded to 8 bytes before it is coded, so the codeword count follows the padded size.
    std::uint64_t padded = (ref.compressed + 7) & ~std::uint64_t{7};
    std::string data;
    if (d.encoding == 4) {
      std::uint64_t blocks = (padded + kRsPageData - 1) / kRsPageData;
      if (blocks > raw.size() / kRsCodeword) damaged(page + " runs past its stored size");
      if (!codewordsIntact(raw, blocks, kRsPageData))
        damaged(page + " is damaged (its Reed-Solomon check fails)");
      data = deinterleave(raw, blocks, kRsPageData, ref.compressed);
    } else {
      if (ref.compressed > raw.size()) damaged(page + " runs past its stored size");
      data = std::string(raw.substr(0, ref.compressed));
    }
    std::string plain;
    try {
      // Compressed data shorter than its plain size is decompressed. Anything else is copied and
      // cut to the plain size.
      plain =
          ref.compressed < ref.size ? decompressR2007(data, ref.size) : data.substr(0, ref.size);
    } catch (const DwgDamage& e) {
      damaged(page + ": " + e.what());
    }
    // A page must decode to exactly its stated size, so a short page is damage and is not padded
    // with zeros.
    if (plain.size() != ref.size) damaged(page + " decompresses to less than its stated size");
    std::copy(plain.begin(), plain.end(), out.begin() + static_cast<std::ptrdiff_t>(ref.offset));
    filledTo = ref.offset + ref.size;
  }
  return out;
}

}  // namespace

NamedSections readR2007Sections(std::string_view file) {
  FileHeader h = readFileHeader(file);
  std::map<std::uint64_t, PagePlace> pages = readPageMap(file, h);
  auto mapPage = pages.find(h.sectionsMapId);
  if (mapPage == pages.end()) damaged("the section map is not in the page map");
  // Like the page map, the section map's offset counts from kPagesStart, which readSystemPage
  // adds.
  std::string map = readSystemPage(file, mapPage->second.offset, h.sectionsMapCompressed,
                                   h.sectionsMapSize, h.sectionsMapCorrection, "the section map");
  NamedSections out;
  for (const Descriptor& d : readSectionMap(map)) {
    if (d.name.empty()) continue;
    if (out.count(d.name) != 0) damaged("the section map lists section " + d.name + " twice");
    out.emplace(d.name, readSection(file, d, pages));
  }
  return out;
}

}  // namespace vel::dwg
