// MULTILEADER: the entity's own properties and its context data, which holds the leader roots
// (each with its leader lines) and the text or block content. The file stores the roots first;
// DXF writes them after the content, inside CONTEXT_DATA{ ... }, so they are collected apart and
// placed there. Colours are written as DXF shows them here: the raw 32-bit colour value.
#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {
namespace {

// The smallest bit size of one BD3 point, used as the floor passed to checkedCount for every point
// list below; a break pair doubles it to 12.
constexpr std::size_t kMinPoint3 = 6;  // three bitdoubles of at least two bits

void point(DxfGroups& out, int base, Point3 p) {
  out.point(base, p);
}

// Writes readRawColor's value with its bits unchanged but as a signed 32-bit integer. A by-layer
// colour 0xC0000000 therefore appears as -1073741824, and a true colour 0xC2rrggbb is negative
// too.
void rawColor(ObjectContext& c, DxfGroups& out, int code) {
  out.integer(code, static_cast<std::int32_t>(readRawColor(c)));
}

// Reads a BL count of point pairs and writes them interleaved: one startCode point, then one
// endCode point, per pair. Each pair is counted at 12 bits or more, so a count the rest of the
// object cannot hold stops the object here.
void readBreaks(BitReader& d, DxfGroups& out, int startCode, int endCode) {
  std::size_t n = checkedCount(d.BL(), d, 2 * kMinPoint3);
  for (std::size_t k = 0; k < n; ++k) {
    point(out, startCode, d.BD3());
    point(out, endCode, d.BD3());
  }
}

// One leader line between the 304 and 305 markers: all its points under group 10, optional break
// data, then group 91. From R2010 on, seven more fields with two handles follow, read in the
// file's order.
void readLeaderLine(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  out.text(304, "LEADER_LINE{");
  std::size_t points = checkedCount(d.BL(), d, kMinPoint3);
  for (std::size_t k = 0; k < points; ++k) point(out, 10, d.BD3());
  std::int32_t breakInfo = d.BL();
  // Only a positive value brings a group-90 value and break pairs. Zero or a negative value reads
  // nothing more and writes nothing for itself.
  if (breakInfo > 0) {
    out.integer(90, d.BL());
    readBreaks(d, out, 11, 12);
  }
  out.integer(91, d.BL());
  if (c.format.r2010()) {
    out.integer(170, d.BS());
    rawColor(c, out, 92);
    out.handle(340, c.ref());
    out.integer(171, d.BL());
    out.real(40, d.BD());
    out.handle(341, c.ref());
    out.integer(93, d.BL());
  }
  out.text(305, "}");
}

// One leader root between the 302 and 303 markers: two flags, two points, its breaks, two values
// and then its leader lines, each line counted at no fewer than 8 bits. R2010 adds group 271.
void readLeaderRoot(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  out.text(302, "LEADER{");
  out.integer(290, d.B());
  out.integer(291, d.B());
  point(out, 10, d.BD3());
  point(out, 11, d.BD3());
  readBreaks(d, out, 12, 13);
  out.integer(90, d.BL());
  out.real(40, d.BD());
  std::size_t lines = checkedCount(d.BL(), d, 8);
  for (std::size_t k = 0; k < lines; ++k) readLeaderLine(c, out);
  if (c.format.r2010()) out.integer(271, d.BS());
  out.text(303, "}");
}

// The string goes to 304, the two colours to 90 and 91, and a BL count of values to 144. The last
// bit is still read so that the fields readContext reads next start at the right bit.
void readTextContent(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  out.text(304, c.text());
  point(out, 11, d.BD3());
  out.handle(340, c.ref());
  point(out, 12, d.BD3());
  point(out, 13, d.BD3());
  out.real(42, d.BD());
  out.real(43, d.BD());
  out.real(44, d.BD());
  out.real(45, d.BD());
  out.integer(170, d.BS());
  rawColor(c, out, 90);
  out.integer(171, d.BS());
  out.integer(172, d.BS());
  rawColor(c, out, 91);
  out.real(141, d.BD());
  out.integer(92, d.BL());
  out.integer(291, d.B());
  out.integer(292, d.B());
  out.integer(173, d.BS());
  out.integer(293, d.B());
  out.real(142, d.BD());
  out.real(143, d.BD());
  out.integer(294, d.B());
  std::size_t columns = checkedCount(d.BL(), d, 2);
  for (std::size_t k = 0; k < columns; ++k) out.real(144, d.BD());
  out.integer(295, d.B());
  d.B();  // a flag DXF does not show
}

// Holds the block handle, three points, a value and a colour at 93, then always sixteen doubles,
// each written as its own group 47; the file does not state that count.
void readBlockContent(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  out.handle(341, c.ref());
  point(out, 14, d.BD3());
  point(out, 15, d.BD3());
  point(out, 16, d.BD3());
  out.real(46, d.BD());
  rawColor(c, out, 93);
  for (int k = 0; k < 16; ++k) out.real(47, d.BD());
}

// The roots lie first in the stream, so they must be read before anything else. They are kept in
// `roots` and moved in only after all the other context fields.
void readContext(ObjectContext& c, DxfGroups& out) {
  BitReader& d = c.data;
  DxfGroups roots;
  std::size_t rootCount = checkedCount(d.BL(), d, 8);
  for (std::size_t k = 0; k < rootCount; ++k) readLeaderRoot(c, roots);

  out.text(300, "CONTEXT_DATA{");
  out.real(40, d.BD());
  point(out, 10, d.BD3());
  out.real(41, d.BD());
  out.real(140, d.BD());
  out.real(145, d.BD());
  out.integer(174, d.BS());
  out.integer(175, d.BS());
  out.integer(176, d.BS());
  out.integer(177, d.BS());
  bool hasText = d.B();
  out.integer(290, hasText);
  bool hasBlock = false;
  // A text flag of 1 leaves hasBlock false without reading its bit. Group 296 is then 0 and no
  // block content is read along with the text.
  if (hasText) {
    readTextContent(c, out);
  } else {
    hasBlock = d.B();
  }
  out.integer(296, hasBlock);
  if (hasBlock) readBlockContent(c, out);
  point(out, 110, d.BD3());
  point(out, 111, d.BD3());
  point(out, 112, d.BD3());
  out.integer(297, d.B());
  if (c.format.r2010()) {
    out.integer(273, d.BS());
    out.integer(272, d.BS());
  }
  for (auto& g : roots.groups()) out.groups().push_back(std::move(g));
  out.text(301, "}");
}

}  // namespace

// Writes group 270 first from R2010 on, then the whole context block, then the entity's own
// properties. Null arrow and block handles are left out instead of being written as 0.
void decodeMultiLeader(ObjectContext& c) {
  BitReader& d = c.data;
  DxfGroups& out = c.out();
  out.text(100, "AcDbMLeader");
  if (c.format.r2010()) out.integer(270, d.BS());
  readContext(c, out);

  out.handle(340, c.ref());
  out.integer(90, d.BL());
  out.integer(170, d.BS());
  rawColor(c, out, 91);
  out.handle(341, c.ref());
  out.integer(171, d.BL());
  out.integer(290, d.B());
  out.integer(291, d.B());
  out.real(41, d.BD());
  std::uint64_t arrow = c.ref();
  if (arrow) out.handle(342, arrow);
  out.real(42, d.BD());
  out.integer(172, d.BS());
  out.handle(343, c.ref());
  out.integer(173, d.BS());
  out.integer(95, d.BS());
  out.integer(174, d.BS());
  out.integer(175, d.BS());
  rawColor(c, out, 92);
  out.integer(292, d.B());
  std::uint64_t block = c.ref();
  if (block) out.handle(344, block);
  rawColor(c, out, 93);
  point(out, 10, d.BD3());
  out.real(43, d.BD());
  out.integer(176, d.BS());
  out.integer(293, d.B());
  // Before R2010, a BL count of entries follows, each a flag and a handle counted at 1 bit or
  // more; from R2010 on this list is not read.
  if (!c.format.r2010()) {
    std::size_t arrows = checkedCount(d.BL(), d, 1);
    for (std::size_t k = 0; k < arrows; ++k) {
      out.integer(94, d.B());
      out.handle(345, c.ref());
    }
  }
  std::size_t labels = checkedCount(d.BL(), d, 4);
  for (std::size_t k = 0; k < labels; ++k) {
    out.handle(330, c.ref());
    out.text(302, c.text());
    out.integer(177, d.BS());
    out.real(44, d.BD());
  }
  out.integer(294, d.B());
  out.integer(178, d.BS());
  out.integer(179, d.BS());
  out.real(45, d.BD());
  if (c.format.r2010()) {
    out.integer(271, d.BS());
    out.integer(272, d.BS());
    out.integer(273, d.BS());
  }
  if (c.format.r2013()) out.integer(295, d.B());
}

}  // namespace vel::dwg
