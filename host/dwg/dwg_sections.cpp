/*
 * Finds the DWG version from the first six bytes, reads the maintenance release and the code page
 * from fixed offsets, then fills DwgSections. Files up to R2000 take their sections from the file
 * header's list of locators, and later files from the named, paged sections. Every step inside
 * throws DwgDamage, and readDwgSections is the single entry point that turns it into the host
 * failure. The four sections the decoder needs are moved out of the named map, so others holds
 * only the rest.
 */
#include "host/dwg/dwg_sections.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "host/dwg/dwg_checksums.h"
#include "host/dwg/dwg_damage.h"
#include "host/dwg/paged_sections.h"
#include "host/dxf/dxf_failure.h"

namespace vel::dwg {

namespace {

struct KnownVersion {
  std::string_view magic;
  DwgVersion version;
  std::string_view name;
};

// Kept in enum order; readSections and versionName both search it.
constexpr std::array<KnownVersion, 7> kVersions = {{
    {"AC1014", DwgVersion::kR14, "R14"},
    {"AC1015", DwgVersion::kR2000, "R2000"},
    {"AC1018", DwgVersion::kR2004, "R2004"},
    {"AC1021", DwgVersion::kR2007, "R2007"},
    {"AC1024", DwgVersion::kR2010, "R2010"},
    {"AC1027", DwgVersion::kR2013, "R2013"},
    {"AC1032", DwgVersion::kR2018, "R2018"},
}};

// The bytes the file header must hold right after its CRC, compared as a whole.
constexpr std::string_view kLocatorEnd =
    "\x95\xA0\x4E\x28\x99\x82\x1A\xE5\x5E\x41\xE0\x5F\x9D\x3A\x4D\x00";

// Up to R2000 the file header lists where each section lies (number, offset, size), protected by
// a CRC that is XORed with a constant chosen by how many records there are.
void readLocatedSections(std::string_view file, DwgSections& s) {
  ByteReader r(file, "the file header");
  // The section count sits at offset 0x15.
  r.skip(0x15);
  std::uint32_t count = r.u32();
  // The bound keeps the XOR table index below in range and limits how many locator records are
  // read.
  if (count < 3 || count > 16) damaged("the file header lists an impossible number of sections");
  struct Locator {
    std::uint8_t number;
    std::uint32_t at;
    std::uint32_t size;
  };
  std::vector<Locator> locators;
  for (std::uint32_t i = 0; i < count; ++i) {
    Locator l{};
    l.number = r.u8();
    l.at = r.u32();
    l.size = r.u32();
    locators.push_back(l);
  }
  std::size_t crcAt = r.position();
  std::uint16_t stored = r.u16();
  static constexpr std::array<std::uint16_t, 4> kCrcXor = {0xA598, 0x8101, 0x3CC4, 0x8461};
  // The CRC covers byte 0 up to the stored CRC: with 6 records that is 0x15 + 4 + 6 * 9 = 79
  // bytes.
  std::uint16_t crc = crc16(0, file.substr(0, crcAt));
  // Only 3 to 6 records mask the CRC: 3 uses the first constant, 6 the fourth; 7 to 16 records are
  // compared unmasked.
  if (count <= 6) crc ^= kCrcXor[count - 3];
  if (crc != stored) damaged("the file header has a wrong CRC");
  if (r.take(kLocatorEnd.size()) != kLocatorEnd)
    damaged("the file header does not end as it should");

  for (const Locator& l : locators) {
    // Testing size against file.size() - at keeps at + size from wrapping around.
    if (l.at > file.size() || l.size > file.size() - l.at)
      damaged("section " + std::to_string(l.number) + " runs past the end of the file");
    // A repeated section number replaces the earlier copy.
    std::string bytes(file.substr(l.at, l.size));
    switch (l.number) {
      case 0:
        s.header = std::move(bytes);
        break;
      case 1:
        s.classes = std::move(bytes);
        break;
      case 2:
        s.handles = std::move(bytes);
        break;
      case 3:
        s.others["AcDb:ObjFreeSpace"] = std::move(bytes);
        break;
      case 4:
        s.others["AcDb:Template"] = std::move(bytes);
        break;
      case 5:
        s.others["AcDb:AuxHeader"] = std::move(bytes);
        break;
      default:
        break;  // seen in the wild, meaning unknown
    }
  }
  if (s.header.empty() || s.classes.empty() || s.handles.empty())
    damaged("the file header does not locate the header, classes and object map");
  // The whole file is kept because object offsets in these versions are absolute.
  s.objects = std::string(file);
}

std::string takeSection(NamedSections& named, std::string_view name) {
  // Moving the bytes out and erasing the entry leaves others free of the four main sections; a
  // missing name is damage.
  auto it = named.find(name);
  if (it == named.end()) damaged("the file has no " + std::string(name) + " section");
  std::string bytes = std::move(it->second);
  named.erase(it);
  return bytes;
}

void readPagedSections(std::string_view file, DwgSections& s) {
  NamedSections named =
      s.version == DwgVersion::kR2007 ? readR2007Sections(file) : readR2004Sections(file);
  s.header = takeSection(named, "AcDb:Header");
  s.classes = takeSection(named, "AcDb:Classes");
  s.handles = takeSection(named, "AcDb:Handles");
  s.objects = takeSection(named, "AcDb:AcDbObjects");
  s.others = std::move(named);
}

DwgSections readSections(std::string_view file) {
  // At least 0x19 bytes guarantees that bytes 0x0B, 0x13 and 0x14, read below, exist.
  if (file.size() < 0x19) damaged("the file is too short to be a DWG file");
  DwgSections s;
  s.magic = std::string(file.substr(0, 6));
  auto known = std::find_if(kVersions.begin(), kVersions.end(),
                            [&](const KnownVersion& v) { return v.magic == s.magic; });
  if (known == kVersions.end()) {
    if (s.magic == "AC1012")
      damaged("R13 DWG files are not read; save the drawing as R2000 or later");
    damaged("the file is not a DWG version this reader knows");
  }
  s.version = known->version;
  s.maintenanceVersion = static_cast<std::uint8_t>(file[0x0B]);
  // Little-endian: bytes 0x1E then 0x00 give code page 30.
  s.codePage = static_cast<std::uint8_t>(file[0x13]) | (static_cast<std::uint8_t>(file[0x14]) << 8);
  // Enum order makes this cover both R14 and R2000.
  if (s.version <= DwgVersion::kR2000) {
    readLocatedSections(file, s);
  } else {
    readPagedSections(file, s);
  }
  return s;
}

}  // namespace

std::string_view versionName(DwgVersion version) {
  for (const KnownVersion& v : kVersions) {
    if (v.version == version) return v.name;
  }
  return "DWG";
}

// Each byte of the damage message becomes one UTF-16 unit.
DwgSections readDwgSections(std::string_view file, const std::string& fileName) {
  try {
    return readSections(file);
  } catch (const DwgDamage& damage) {
    std::string what = std::string("DWG: ") + damage.what();
    dxf::failAt(fileName, 0, std::u16string(what.begin(), what.end()));
  }
}

}  // namespace vel::dwg
