// IMAGE and WIPEOUT, and the objects they lean on: the image definition (file and size), its
// reactor, and WIPEOUTVARIABLES (whether wipeout frames show and plot, which the model reads).
#include "host/dwg/kind_decoders_c.h"

namespace vel::dwg {
namespace {

// Shared by IMAGE and WIPEOUT, which differ only in their subclass marker. The clip boundary is
// two corners for clip type 1, a counted polygon for type 2, and empty otherwise, so group 91 is
// 2, the polygon's size, or 0.
void decodeRaster(ObjectContext& c, const char* subclass) {
  BitReader& d = c.data;
  std::int32_t version = d.BL();
  Point3 insert = d.BD3();
  Point3 u = d.BD3();
  Point3 v = d.BD3();
  Point2 size = d.RD2();
  int flags = d.BS();
  bool clipping = d.B();
  int brightness = d.RC();
  int contrast = d.RC();
  int fade = d.RC();
  // The clip-inside bit exists only in R2010 and later data; the && keeps it from being read
  // earlier.
  bool clipInside = c.format.r2010() && d.B();
  int clipType = d.BS();
  std::vector<Point2> boundary;
  if (clipType == 1) {
    boundary.push_back(d.RD2());
    boundary.push_back(d.RD2());
  } else if (clipType == 2) {
    std::size_t n = checkedCount(d.BL(), d, 128);
    // Example: three corners whose last differs from the first become four, and group 91 says 4.
    for (std::size_t k = 0; k < n; ++k) boundary.push_back(d.RD2());
    // DXF closes a polygonal clip by repeating its first corner.
    if (n > 2 &&
        (boundary.front().x != boundary.back().x || boundary.front().y != boundary.back().y))
      boundary.push_back(boundary.front());
  }
  std::uint64_t definition = c.ref();
  std::uint64_t reactor = c.ref();

  DxfGroups& out = c.out();
  out.text(100, subclass);
  out.integer(90, version);
  out.point(10, insert);
  out.point(11, u);
  out.point(12, v);
  out.real(13, size.x);
  out.real(23, size.y);
  // Groups go out in DXF order, not the order read: the definition handle after the size, and the
  // reactor after the fade.
  out.handle(340, definition);
  out.integer(70, flags);
  out.integer(280, clipping);
  out.integer(281, brightness);
  out.integer(282, contrast);
  out.integer(283, fade);
  out.handle(360, reactor);
  out.integer(71, clipType);
  out.integer(91, static_cast<std::int64_t>(boundary.size()));
  for (const Point2& p : boundary) {
    out.real(14, p.x);
    out.real(24, p.y);
  }
  if (c.format.r2010()) out.integer(290, clipInside);
}

}  // namespace

void decodeImage(ObjectContext& c) {
  decodeRaster(c, "AcDbRasterImage");
}

void decodeWipeout(ObjectContext& c) {
  decodeRaster(c, "AcDbWipeout");
}

void decodeImageDefinition(ObjectContext& c) {
  BitReader& d = c.data;
  std::int32_t version = d.BL();
  Point2 size = d.RD2();
  std::string file = c.text();
  bool loaded = d.B();
  int units = d.RC();
  Point2 pixel = d.RD2();
  DxfGroups& out = c.out();
  out.text(100, "AcDbRasterImageDef");
  out.integer(90, version);
  out.text(1, file);
  out.point(10, size);
  out.point(11, pixel);
  out.integer(280, loaded);
  out.integer(281, units);
}

void decodeImageDefinitionReactor(ObjectContext& c) {
  std::int32_t version = c.data.BL();
  c.out().text(100, "AcDbRasterImageDefReactor");
  c.out().integer(90, version);
  // The reactor's 330 is its owner from the object header, not from the data.
  c.out().handle(330, c.object.owner);
}

void decodeWipeoutVariables(ObjectContext& c) {
  int frame = c.data.BS();
  c.out().text(100, "AcDbWipeoutVariables");
  c.out().integer(70, frame);
}

}  // namespace vel::dwg
