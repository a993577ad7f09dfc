// The R2004 container (also AC1024, AC1027, AC1032): an encrypted file header pointing at the page
// map, the page map giving every page's place, the section map listing each named section's
// pages, and data pages with encrypted headers, each compressed on its own.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/dwg/dwg_checksums.h"
#include "host/dwg/dwg_damage.h"
#include "host/dwg/dwg_lz77.h"
#include "host/dwg/paged_sections.h"

namespace vel::dwg {

namespace {

// The 0x6C header bytes start at 0x80, and they are encrypted.
constexpr std::size_t kHeaderAt = 0x80;
constexpr std::size_t kHeaderSize = 0x6C;
// Offsets in the file header and the page map count from 0x100.
constexpr std::size_t kPagesStart = 0x100;
constexpr std::size_t kSystemPageHeader = 0x14;
constexpr std::size_t kDataPageHeader = 0x20;
constexpr std::uint32_t kPageMapType = 0x41630E3B;
constexpr std::uint32_t kSectionMapType = 0x4163003B;
constexpr std::uint32_t kDataPageType = 0x4163043B;
// This bounds the buffer each data page is decompressed into.
constexpr std::uint32_t kMaxPageSize = 0x100000;  // real files use 0x7400 and less
constexpr std::uint32_t kMaxSections = 4096;

std::string decryptedHeader(std::string_view file) {
  // The check uses kPagesStart, not the header's end, so the whole area the header occupies must
  // exist.
  if (file.size() < kPagesStart) damaged("the file ends inside its file header");
  std::string h(file.substr(kHeaderAt, kHeaderSize));
  // XOR with the bytes of a linear congruential generator seeded with 1.
  std::uint32_t seed = 1;
  for (char& c : h) {
    // Each byte is XORed with bits 16 to 23 of the generator after it steps once.
    seed = seed * 0x343FD + 0x269EC3;
    c = static_cast<char>(static_cast<std::uint8_t>(c) ^ static_cast<std::uint8_t>(seed >> 16));
  }
  return h;
}

struct FileHeader {
  std::uint32_t pageMapId = 0;
  std::uint64_t pageMapAt = 0;
  std::uint32_t sectionMapId = 0;
};

FileHeader readFileHeader(std::string_view file) {
  std::string h = decryptedHeader(file);
  if (h.compare(0, 12, std::string_view("AcFssFcAJMB\0", 12)) != 0)
    damaged("the encrypted file header does not decode (its identification is wrong)");
  // The CRC is stored at 0x68 and is computed, seeded with 0, over the header with those four
  // bytes set to zero.
  std::uint32_t stored = readU32(h, 0x68);
  std::string zeroed = h;
  zeroed.replace(0x68, 4, 4, '\0');
  if (crc32(0, zeroed) != stored) damaged("the encrypted file header has a wrong CRC");
  ByteReader r(h, "the file header");
  r.skip(0x50);
  FileHeader fh;
  fh.pageMapId = r.u32();
  // The stored page map offset counts from 0x100, so this makes it a file position.
  fh.pageMapAt = r.u64() + kPagesStart;
  fh.sectionMapId = r.u32();
  return fh;
}

// A system page (page map or section map): a plain header, then its compressed data.
std::string readSystemPage(std::string_view file, std::uint64_t at, std::uint32_t type,
                           const std::string& what) {
  // The order of the tests avoids an unsigned underflow when at lies past the end of the file.
  if (at > file.size() || file.size() - at < kSystemPageHeader)
    damaged(what + " lies past the end of the file");
  std::string_view head = file.substr(at, kSystemPageHeader);
  ByteReader r(head, what);
  std::uint32_t pageType = r.u32();
  std::uint32_t size = r.u32();
  std::uint32_t compressedSize = r.u32();
  std::uint32_t compression = r.u32();
  std::uint32_t checksum = r.u32();
  if (pageType != type) damaged(what + " is not where the file says (wrong page type)");
  if (compressedSize > file.size() - at - kSystemPageHeader)
    damaged(what + " runs past the end of the file");
  if (size > sectionSizeLimit(file.size())) damaged(what + " states an impossible size");
  std::string_view data = file.substr(at + kSystemPageHeader, compressedSize);
  std::string zeroed(head);
  zeroed.replace(0x10, 4, 4, '\0');
  // The checksum covers the 0x14-byte header with its checksum field zeroed first, and then the
  // compressed data, seeded with the header's result.
  if (pageChecksum(pageChecksum(0, zeroed), data) != checksum)
    damaged(what + " has a wrong checksum");
  // Any compression value other than 2 means the data is stored as is. substr returns fewer bytes
  // if size is larger than the data.
  if (compression != 2) return std::string(data.substr(0, size));
  std::string out = decompressR2004(data, size);
  if (out.size() != size) damaged(what + " decompresses to less than its stated size");
  return out;
}

struct PagePlace {
  std::uint64_t at = 0;
  std::uint64_t size = 0;
};

std::map<std::int32_t, PagePlace> readPageMap(std::string_view file, const FileHeader& fh) {
  std::string map = readSystemPage(file, fh.pageMapAt, kPageMapType, "the page map");
  ByteReader r(map, "the page map");
  std::map<std::int32_t, PagePlace> pages;
  std::uint64_t at = kPagesStart;
  // Pages lie back to back from 0x100, and every entry, gaps included, advances the position. For
  // example, entries (1, 0x7400), (-3, 0x200) and (2, 0x7400) put page 1 at 0x100 and page 2 at
  // 0x7700.
  while (r.remaining() >= 8) {
    std::int32_t number = r.i32();
    std::uint32_t size = r.u32();
    if (number >= 0) {
      if (!pages.emplace(number, PagePlace{at, size}).second)
        damaged("the page map lists page " + std::to_string(number) + " twice");
    } else {
      // An entry with a negative number is a gap and carries 16 more bytes that are not used.
      r.skip(16);  // a gap: parent, left, right, 0
    }
    at += size;
  }
  return pages;
}

struct PageRef {
  std::int32_t number = 0;
  std::uint32_t compressedSize = 0;
  std::uint64_t start = 0;
};

struct Descriptor {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t maxPageSize = 0;
  std::uint32_t compression = 0;
  std::uint32_t encrypted = 0;
  std::vector<PageRef> pages;
};

std::vector<Descriptor> readSectionMap(std::string_view map) {
  ByteReader r(map, "the section map");
  std::uint32_t count = r.u32();
  if (count > kMaxSections) damaged("the section map lists an impossible number of sections");
  // These 16 bytes of the map header are not used by this reader.
  r.skip(16);
  std::vector<Descriptor> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    Descriptor d;
    d.size = r.u64();
    std::uint32_t pageCount = r.u32();
    d.maxPageSize = r.u32();
    r.skip(4);
    d.compression = r.u32();
    r.skip(4);  // section id
    d.encrypted = r.u32();
    std::string_view name = r.take(64);
    // The name field is 64 bytes and ends at the first NUL. If there is no NUL, all 64 bytes are
    // kept.
    d.name = std::string(name.substr(0, std::min(name.find('\0'), name.size())));
    // Each page reference takes 16 bytes, so a page count larger than what remains is damage.
    if (pageCount > r.remaining() / 16)
      damaged("section " + d.name + " lists more pages than the section map holds");
    for (std::uint32_t p = 0; p < pageCount; ++p) {
      PageRef ref;
      ref.number = r.i32();
      ref.compressedSize = r.u32();
      ref.start = r.u64();
      d.pages.push_back(ref);
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::string readSection(std::string_view file, const Descriptor& d,
                        const std::map<std::int32_t, PagePlace>& pages) {
  const std::string what = "section " + d.name;
  if (d.size > sectionSizeLimit(file.size())) damaged(what + " states an impossible size");
  if (d.maxPageSize == 0 || d.maxPageSize > kMaxPageSize)
    damaged(what + " states an impossible page size");
  if (d.encrypted == 1) damaged(what + " is encrypted (the drawing has a password)");
  // Pages that hold only zeros are not stored, so the section starts as zeros.
  std::string out(d.size, '\0');
  std::set<std::int32_t> used;
  // Pages must come in order of their start, so none can begin inside the bytes the page before it
  // decoded.
  std::uint64_t filledTo = 0;
  for (const PageRef& ref : d.pages) {
    const std::string page = what + " page " + std::to_string(ref.number);
    auto place = pages.find(ref.number);
    if (place == pages.end()) damaged(page + " is not in the page map");
    if (!used.insert(ref.number).second)
      damaged(what + " uses page " + std::to_string(ref.number) + " twice");
    // A start equal to the stated size passes this check.
    if (ref.start < filledTo || ref.start > d.size) damaged(page + " starts outside its section");
    std::uint64_t at = place->second.at;
    std::uint64_t placeSize = place->second.size;
    if (at > file.size() || placeSize > file.size() - at || placeSize < kDataPageHeader)
      damaged(page + " lies past the end of the file");
    std::string head(file.substr(at, kDataPageHeader));
    // The header is XORed word by word with this mask, which takes the low 32 bits of the page's
    // file position. The same header bytes therefore decrypt differently at another place.
    std::uint32_t mask = 0x4164536B ^ static_cast<std::uint32_t>(at);
    for (std::size_t i = 0; i < kDataPageHeader; i += 4) {
      std::uint32_t v = readU32(head, i) ^ mask;
      // Each word is written back little-endian so ByteReader reads the plain values.
      for (int b = 0; b < 4; ++b) head[i + b] = static_cast<char>(v >> (8 * b));
    }
    // Decrypted: type, section number, compressed size, page size, a 64-bit start offset in the
    // section, the header checksum (over these 32 bytes with itself zeroed, seeded with the data
    // checksum) and the checksum of the compressed data.
    ByteReader r(head, page);
    std::uint32_t type = r.u32();
    r.skip(4);  // section number
    std::uint32_t compressedSize = r.u32();
    r.skip(4);  // page size
    std::uint64_t start = r.u64();
    std::uint32_t headChecksum = r.u32();
    std::uint32_t dataChecksum = r.u32();
    if (type != kDataPageType) damaged(page + " is not a data page (its header is damaged)");
    // The encrypted header and the section map must agree, which catches a page map that points at
    // the wrong page.
    if (compressedSize != ref.compressedSize || start != ref.start)
      damaged(page + " does not match the section map");
    if (compressedSize > placeSize - kDataPageHeader)
      damaged(page + " runs past its place in the page map");
    std::string_view data = file.substr(at + kDataPageHeader, compressedSize);
    // The data checksum is computed first because it seeds the header checksum.
    std::uint32_t sum = pageChecksum(0, data);
    if (sum != dataChecksum) damaged(page + " has a wrong checksum");
    std::string zeroed = head;
    zeroed.replace(0x18, 4, 4, '\0');
    if (pageChecksum(sum, zeroed) != headChecksum) damaged(page + " has a wrong header checksum");
    // A page decodes to up to the section's page size even where the section's stated size ends
    // sooner (seen in AcDb:RevHistory and AcDb:AcDsPrototype_1b); the bytes past it are kept.
    std::uint64_t room = d.maxPageSize;
    std::string plain;
    try {
      // The data is decompressed into a buffer of the section's page size, not the bytes left in
      // the section.
      plain = d.compression == 2 ? decompressR2004(data, room) : std::string(data.substr(0, room));
    } catch (const DwgDamage& e) {
      damaged(page + ": " + e.what());
    }
    // A last page that decodes past the stated size makes the section longer. For example, a size
    // of 0x7000 with one page decoding to 0x7400 returns 0x7400 bytes.
    if (ref.start + plain.size() > out.size()) out.resize(ref.start + plain.size(), '\0');
    std::copy(plain.begin(), plain.end(), out.begin() + static_cast<std::ptrdiff_t>(ref.start));
    filledTo = ref.start + plain.size();
  }
  return out;
}

}  // namespace

NamedSections readR2004Sections(std::string_view file) {
  FileHeader fh = readFileHeader(file);
  std::map<std::int32_t, PagePlace> pages = readPageMap(file, fh);
  // The section map is itself a page found through the page map, so the page map has to be read
  // first.
  auto mapPage = pages.find(static_cast<std::int32_t>(fh.sectionMapId));
  if (mapPage == pages.end()) damaged("the section map is not in the page map");
  std::string map = readSystemPage(file, mapPage->second.at, kSectionMapType, "the section map");
  NamedSections out;
  for (const Descriptor& d : readSectionMap(map)) {
    if (d.name.empty()) continue;  // the unnamed first section holds nothing
    // A repeated name is damage, not a second copy of the section.
    if (out.count(d.name) != 0) damaged("the section map lists section " + d.name + " twice");
    out.emplace(d.name, readSection(file, d, pages));
  }
  return out;
}

}  // namespace vel::dwg
