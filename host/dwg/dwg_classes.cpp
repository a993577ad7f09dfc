/*
 * Decodes the class table with the bit reader. It first reads the section's size fields and sets
 * endBit, where the class data stops. On R2007 and later formats it also finds a separate string
 * stream, then reads classes one after another until too few bits remain for another class.
 */
#include "host/dwg/dwg_classes.h"

#include <cstring>

namespace vel::dwg {
namespace {

constexpr unsigned char kStartSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                              0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

}  // namespace

std::vector<DwgClass> readClasses(std::string_view section, const DwgFormat& format,
                                  int maintenance) {
  // The start sentinel is optional, so a section passed with or without it reads the same.
  if (section.size() >= 16 && std::memcmp(section.data(), kStartSentinel, 16) == 0)
    section.remove_prefix(16);
  BitReader r(section);
  std::size_t size = r.RL();
  // An extra size field appears on R2010 from maintenance 4 and on every version above 1027.
  if ((format.r2010() && maintenance > 3) || format.version > 1027) r.RL();
  // endBit counts the stated byte size from just after the size fields.
  std::size_t endBit = r.bitPos() + size * 8;
  BitReader strings(section);
  if (format.r2007()) {
    std::size_t before = r.bitPos();
    std::size_t dataBits = r.RL();
    // The size in bits counts from its own start.
    std::size_t flagEnd = before + dataBits;
    std::size_t here = r.bitPos();
    if (flagEnd > r.bitEnd()) throw BitOverrun("class data larger than its section");
    endBit = stringStreamStart(r, flagEnd);
    strings.seekBit(endBit);
    r.seekBit(here);
    r.BL();
    r.B();
  } else if (format.r2004()) {
    r.BS();
    r.RC();
    r.RC();
    r.B();
  }
  if (endBit > r.bitEnd()) throw BitOverrun("class data larger than its section");
  // Names come from the string stream when format.r2007() holds, otherwise inline from the class
  // data.
  auto text = [&] { return format.r2007() ? strings.TU() : r.TV(); };
  std::vector<DwgClass> classes;
  // Whole classes only: the last few bits before the end are padding.
  while (r.bitPos() + 8 < endBit) {
    DwgClass c;
    c.number = r.BS();
    c.proxyFlags = r.BS();
    c.appName = text();
    c.cppName = text();
    c.dxfName = text();
    c.wasZombie = r.B();
    c.entity = r.BS() == 0x1F2;
    if (format.r2004()) {
      c.instanceCount = r.BL();
      // Four further counts are read only to move past them.
      r.BL();
      r.BL();
      r.BL();
      r.BL();
    }
    classes.push_back(std::move(c));
  }
  return classes;
}

// Linear search that returns the first class with that number, or nullptr when none has it.
const DwgClass* findClass(const std::vector<DwgClass>& classes, int number) {
  for (const auto& c : classes)
    if (c.number == number) return &c;
  return nullptr;
}

}  // namespace vel::dwg
