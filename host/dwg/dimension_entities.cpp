// The seven DIMENSION kinds, ARC_DIMENSION and LARGE_RADIAL_DIMENSION. They share a block of
// common fields (text position, measurement, the insertion of their anonymous block) and differ
// in the definition points after it. What is drawn is the anonymous block (group 2); the DXF
// dimension type (70) is put together from the kind and two flag bytes.
#include "host/dwg/kind_decoders_b.h"

namespace vel::dwg {
namespace {

// Holds the fields every dimension kind stores before its own points. The defaults (attachment 5,
// spacing style 1, spacing factor 1, measurement 0, no flipped arrows) remain for files whose
// format.version is below 1015 or before R2007, which store none of them.
struct DimensionCommon {
  int version = 0;
  Point3 extrusion;
  Point3 textMidpoint;
  double elevation = 0;
  unsigned flags1 = 0;
  std::string userText;
  double textRotation = 0, horizontalDirection = 0;
  Point3 insertScale;
  double insertRotation = 0;
  int attachment = 5, spacingStyle = 1;
  double spacingFactor = 1, measurement = 0;
  bool flipArrow1 = false, flipArrow2 = false;
  Point2 insertion;
};

// Reads the common block in file order: the R2010 version byte first, then the 2D text midpoint,
// whose z becomes the elevation read right after it.
DimensionCommon readCommon(ObjectContext& c) {
  BitReader& d = c.data;
  DimensionCommon m;
  if (c.format.r2010()) m.version = d.RC();
  m.extrusion = d.BD3();
  m.textMidpoint = {0, 0, 0};
  Point2 mid = d.RD2();
  m.elevation = d.BD();
  m.textMidpoint = {mid.x, mid.y, m.elevation};
  m.flags1 = d.RC();
  m.userText = c.text();
  m.textRotation = d.BD();
  m.horizontalDirection = d.BD();
  m.insertScale = d.BD3();
  m.insertRotation = d.BD();
  if (c.format.version >= 1015) {
    m.attachment = d.BS();
    m.spacingStyle = d.BS();
    m.spacingFactor = d.BD();
    m.measurement = d.BD();
  }
  if (c.format.r2007()) {
    // The first of the three R2007 bits is read and not kept, so the two flip flags line up.
    d.B();
    m.flipArrow1 = d.B();
    m.flipArrow2 = d.B();
  }
  // The insertion of the anonymous block is stored in 2D; writeCommon adds the elevation as its z.
  m.insertion = d.RD2();
  return m;
}

// The groups of AcDbDimension. `type` is the kind's number in 70 (0 rotated ... 6 ordinate);
// bit 0 of the first flag byte clears the user-placed-text bit (128), bit 1 is 32.
void writeCommon(ObjectContext& c, const DimensionCommon& m, int type, Point3 definition,
                 int extraFlags) {
  // Both references come from the handle stream here, so each kind calls writeCommon once, after
  // reading its data fields.
  std::uint64_t dimstyle = c.ref();
  std::uint64_t block = c.ref();
  int flags70 = type | extraFlags;
  // For example, flags1 0 with type 1 gives 129, while flags1 3 gives 1 | 32 = 33.
  if (!(m.flags1 & 1)) flags70 |= 128;
  if (m.flags1 & 2) flags70 |= 32;
  DxfGroups& out = c.out();
  out.text(100, "AcDbDimension");
  if (c.format.r2010()) out.integer(280, m.version);
  out.nameOf(2, block);
  out.point(10, definition);
  out.point(11, m.textMidpoint);
  // Group 12 is left out when the insertion is at the origin.
  if (m.insertion.x != 0 || m.insertion.y != 0)
    out.point(12, Point3{m.insertion.x, m.insertion.y, m.elevation});
  out.integer(70, flags70);
  out.integer(71, m.attachment);
  if (m.spacingStyle != 1) out.integer(72, m.spacingStyle);
  if (m.spacingFactor != 1) out.real(41, m.spacingFactor);
  out.real(42, m.measurement);
  // From R2007, group 73 is always 0 and groups 74 and 75 carry the flip bits.
  if (c.format.r2007()) {
    out.integer(73, 0);
    out.integer(74, m.flipArrow1 ? 1 : 0);
    out.integer(75, m.flipArrow2 ? 1 : 0);
  }
  if (!m.userText.empty()) out.text(1, m.userText);
  // Zero angles are skipped; stored radians are converted with degreesOf.
  if (m.textRotation != 0) out.real(53, degreesOf(m.textRotation));
  if (m.horizontalDirection != 0) out.real(51, degreesOf(m.horizontalDirection));
  out.extrusion(m.extrusion);
  out.nameOf(3, dimstyle);
}

}  // namespace

void decodeDimensionOrdinate(ObjectContext& c) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p10 = d.BD3(), p13 = d.BD3(), p14 = d.BD3();
  unsigned flags2 = d.RC();
  // Bit 0 of the second flag byte adds 64, so ordinate type 6 becomes 70.
  writeCommon(c, m, 6, p10, (flags2 & 1) ? 64 : 0);
  c.out().text(100, "AcDbOrdinateDimension");
  c.out().point(13, p13);
  c.out().point(14, p14);
}

namespace {
// Linear (rotated, type 0) and aligned (type 1) share a layout. Only the rotated kind stores a
// rotation after the extension-line angle and adds a second subclass marker after the aligned
// groups.
void decodeLinearOrAligned(ObjectContext& c, bool rotated) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p13 = d.BD3(), p14 = d.BD3(), p10 = d.BD3();
  double extensionRotation = d.BD();
  double rotation = rotated ? d.BD() : 0.0;
  writeCommon(c, m, rotated ? 0 : 1, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, "AcDbAlignedDimension");
  out.point(13, p13);
  out.point(14, p14);
  if (rotated && rotation != 0) out.real(50, degreesOf(rotation));
  if (extensionRotation != 0) out.real(52, degreesOf(extensionRotation));
  if (rotated) out.text(100, "AcDbRotatedDimension");
}
}  // namespace

void decodeDimensionLinear(ObjectContext& c) {
  decodeLinearOrAligned(c, true);
}
void decodeDimensionAligned(ObjectContext& c) {
  decodeLinearOrAligned(c, false);
}

void decodeDimensionAngular3Point(ObjectContext& c) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p10 = d.BD3(), p13 = d.BD3(), p14 = d.BD3(), p15 = d.BD3();
  writeCommon(c, m, 5, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, "AcDb3PointAngularDimension");
  out.point(13, p13);
  out.point(14, p14);
  out.point(15, p15);
}

void decodeDimensionAngular2Line(ObjectContext& c) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point2 arc = d.RD2();
  Point3 p13 = d.BD3(), p14 = d.BD3(), p15 = d.BD3(), p10 = d.BD3();
  writeCommon(c, m, 2, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, "AcDb2LineAngularDimension");
  out.point(13, p13);
  out.point(14, p14);
  out.point(15, p15);
  // The arc point is 2D in the file; it takes the common elevation as its z.
  out.point(16, Point3{arc.x, arc.y, m.elevation});
}

namespace {
void decodeRadial(ObjectContext& c, bool diameter) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p10, p15;
  // Diameter stores its two points in the opposite order from radius; both write p10 as the
  // definition point and p15 as group 15.
  if (diameter) {
    p15 = d.BD3();
    p10 = d.BD3();
  } else {
    p10 = d.BD3();
    p15 = d.BD3();
  }
  double leaderLength = d.BD();
  writeCommon(c, m, diameter ? 3 : 4, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, diameter ? "AcDbDiametricDimension" : "AcDbRadialDimension");
  out.point(15, p15);
  out.real(40, leaderLength);
}
}  // namespace

void decodeDimensionRadius(ObjectContext& c) {
  decodeRadial(c, false);
}
void decodeDimensionDiameter(ObjectContext& c) {
  decodeRadial(c, true);
}

void decodeArcDimension(ObjectContext& c) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p10 = d.BD3(), p13 = d.BD3(), p14 = d.BD3(), p15 = d.BD3();
  // A partial flag, two values and a leader flag follow the four points. The two values are
  // written to 40 and 41 as stored.
  bool partial = d.B();
  double start = d.BD(), end = d.BD();
  bool hasLeader = d.B();
  Point3 p16 = d.BD3(), p17 = d.BD3();
  writeCommon(c, m, 5, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, "AcDbArcDimension");
  out.point(13, p13);
  out.point(14, p14);
  out.point(15, p15);
  out.integer(70, partial ? 1 : 0);
  out.real(40, start);
  out.real(41, end);
  out.integer(71, hasLeader ? 1 : 0);
  out.point(16, p16);
  out.point(17, p17);
}

void decodeLargeRadialDimension(ObjectContext& c) {
  DimensionCommon m = readCommon(c);
  BitReader& d = c.data;
  Point3 p10 = d.BD3(), p13 = d.BD3();
  // The jog angle sits between the points in the file and is written to 40 as stored.
  double jogAngle = d.BD();
  Point3 p14 = d.BD3(), p15 = d.BD3();
  writeCommon(c, m, 9, p10, 0);
  DxfGroups& out = c.out();
  out.text(100, "AcDbRadialDimensionLarge");
  out.point(13, p13);
  out.point(14, p14);
  out.point(15, p15);
  out.real(40, jogAngle);
}

}  // namespace vel::dwg
