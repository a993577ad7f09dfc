// TEXT, ATTRIB and ATTDEF. From R2000 a flag byte says which fields keep their default (no
// elevation, no alignment point, no oblique angle ...), so a plain text costs a few bytes.
#include <numbers>

#include "host/dwg/kind_decoders.h"

namespace vel::dwg {
namespace {

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

struct TextFields {
  Point3 insert;
  Point3 align;
  bool hasAlign = false;
  Point3 extrusion;
  double thickness = 0, oblique = 0, rotation = 0, height = 0, width = 1;
  std::string value;
  int mirror = 0, horizontal = 0, vertical = 0;
  std::uint64_t style = 0;
};

TextFields readText(ObjectContext& c) {
  BitReader& d = c.data;
  TextFields t;
  unsigned flags = d.RC();
  double elevation = (flags & 0x01) ? 0.0 : d.RD();
  Point2 p = d.RD2();
  t.insert = {p.x, p.y, elevation};
  if (!(flags & 0x02)) {
    double x = d.DD(p.x);
    double y = d.DD(p.y);
    t.align = {x, y, elevation};
    t.hasAlign = true;
  }
  t.extrusion = d.BE();
  t.thickness = d.BT();
  if (!(flags & 0x04)) t.oblique = d.RD();
  if (!(flags & 0x08)) t.rotation = d.RD();
  t.height = d.RD();
  if (!(flags & 0x10)) t.width = d.RD();
  t.value = c.text();
  if (!(flags & 0x20)) t.mirror = d.BS();
  if (!(flags & 0x40)) t.horizontal = d.BS();
  if (!(flags & 0x80)) t.vertical = d.BS();
  t.style = c.ref();
  return t;
}

// The groups of AcDbText as the CAD program writes them; the vertical alignment goes in a
// second AcDbText for TEXT (73) and in the attribute's own subclass for ATTRIB/ATTDEF (74).
void writeText(DxfGroups& out, const TextFields& t) {
  out.text(100, "AcDbText");
  if (t.thickness != 0) out.real(39, t.thickness);
  out.point(10, t.insert);
  out.real(40, t.height);
  out.text(1, t.value);
  if (t.rotation != 0) out.real(50, degrees(t.rotation));
  if (t.width != 1) out.real(41, t.width);
  if (t.oblique != 0) out.real(51, degrees(t.oblique));
  out.nameOf(7, t.style);
  if (t.mirror != 0) out.integer(71, t.mirror);
  if (t.horizontal != 0) out.integer(72, t.horizontal);
  if (t.hasAlign && (t.horizontal != 0 || t.vertical != 0)) out.point(11, t.align);
  out.extrusion(t.extrusion);
}

struct AttributeFields {
  int version = 0;
  std::string tag;
  int fieldLength = 0;
  int flags = 0;
  bool locked = false;
};

AttributeFields readAttribute(ObjectContext& c) {
  BitReader& d = c.data;
  AttributeFields a;
  if (c.format.r2010()) a.version = d.RC();
  if (c.format.r2018()) {
    int type = d.RC();
    // Multi-line attributes carry a whole MTEXT inside; they are left to the MTEXT decoder.
    if (type == 2 || type == 4) throw BitOverrun("multi-line attribute");
  }
  a.tag = c.text();
  a.fieldLength = d.BS();
  a.flags = d.RC();
  if (c.format.r2007()) a.locked = d.B();
  return a;
}

void writeAttribute(ObjectContext& c, std::string_view subclass, const AttributeFields& a,
                    const TextFields& t, const std::string* prompt) {
  DxfGroups& out = c.out();
  out.text(100, subclass);
  if (c.format.r2010()) out.integer(280, a.version);
  if (prompt) out.text(3, *prompt);
  out.text(2, a.tag);
  out.integer(70, a.flags);
  if (a.fieldLength != 0) out.integer(73, a.fieldLength);
  if (t.vertical != 0) out.integer(74, t.vertical);
  if (a.locked) out.integer(280, 1);
}

}  // namespace

void decodeText(ObjectContext& c) {
  TextFields t = readText(c);
  writeText(c.out(), t);
  c.out().text(100, "AcDbText");
  if (t.vertical != 0) c.out().integer(73, t.vertical);
}

void decodeAttribute(ObjectContext& c) {
  TextFields t = readText(c);
  AttributeFields a = readAttribute(c);
  writeText(c.out(), t);
  writeAttribute(c, "AcDbAttribute", a, t, nullptr);
}

void decodeAttributeDefinition(ObjectContext& c) {
  TextFields t = readText(c);
  AttributeFields a = readAttribute(c);
  if (c.format.r2010()) c.data.RC();
  std::string prompt = c.text();
  writeText(c.out(), t);
  c.out().text(100, "AcDbText");
  writeAttribute(c, "AcDbAttributeDefinition", a, t, &prompt);
}

}  // namespace vel::dwg
