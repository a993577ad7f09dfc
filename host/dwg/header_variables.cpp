/*
 * Reads the header variables by walking the section's bit stream in the version's fixed order.
 * HeaderWalk skips most values, and the ones the output needs are read straight from the data
 * reader at their place; 26 of them become DXF $NAME groups. From R2007 the section splits into
 * data, string and handle streams, located from the data stream's bit length. Earlier, all three
 * reads share one reader. A wrong count or version condition shifts every later value.
 */
#include "host/dwg/header_variables.h"

#include <cstring>

namespace vel::dwg {
namespace {

// Compared with the section's first 16 bytes, which are dropped when they match, so the section
// may be passed with or without them.
constexpr unsigned char kStartSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                              0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// Skips values by kind in the header's order. Texts and references come from the string and handle
// readers it is given; before R2007 these are the data reader itself, so every skip advances the
// one stream they share.
class HeaderWalk {
 public:
  HeaderWalk(const DwgFormat& f, BitReader& data, BitReader& strings, BitReader& handles)
      : f_(f), d_(data), s_(strings), h_(handles) {}

  void bits(int n) {
    for (int i = 0; i < n; ++i) d_.B();
  }
  void shorts(int n) {
    for (int i = 0; i < n; ++i) d_.BS();
  }
  void longs(int n) {
    for (int i = 0; i < n; ++i) d_.BL();
  }
  void doubles(int n) {
    for (int i = 0; i < n; ++i) d_.BD();
  }
  void points(int n) {
    for (int i = 0; i < n; ++i) d_.BD3();
  }
  void texts(int n) {
    for (int i = 0; i < n; ++i) text();
  }
  void refs(int n) {
    for (int i = 0; i < n; ++i) h_.H();
  }
  // R2007 and later store text as TU, older versions as TV.
  std::string text() { return f_.r2007() ? s_.TU() : s_.TV(); }
  CmColor color() {
    CmColor c = d_.CMC(f_.r2004());
    // Name flag bit 1 means a color name follows in the string stream, and bit 2 a book name.
    if (c.nameFlags & 1) c.colorName = text();
    if (c.nameFlags & 2) c.bookName = text();
    return c;
  }
  BitReader& data() { return d_; }

 private:
  const DwgFormat& f_;
  BitReader& d_;
  BitReader& s_;
  BitReader& h_;
};

// Each helper makes a one-group DxfGroups under its variable name. Points use code 10, so a 3D
// point gives 10, 20, 30 and a 2D one 10, 20.
void add(HeaderVariables& out, const char* name, int code, double value) {
  DxfGroups g;
  g.real(code, value);
  out.emplace_back(name, std::move(g));
}
void addInt(HeaderVariables& out, const char* name, int code, std::int64_t value) {
  DxfGroups g;
  g.integer(code, value);
  out.emplace_back(name, std::move(g));
}
void addPoint(HeaderVariables& out, const char* name, Point3 p) {
  DxfGroups g;
  g.point(10, p);
  out.emplace_back(name, std::move(g));
}
void addPoint(HeaderVariables& out, const char* name, Point2 p) {
  DxfGroups g;
  g.point(10, p);
  out.emplace_back(name, std::move(g));
}

}  // namespace

HeaderVariables readHeaderVariables(std::string_view section, const DwgFormat& f, int maintenance) {
  if (section.size() >= 16 && std::memcmp(section.data(), kStartSentinel, 16) == 0)
    section.remove_prefix(16);
  BitReader data(section);
  data.RL();  // size
  // One more 32-bit word precedes the variables from R2010 with maintenance above 3, and in R2018.
  if ((f.r2010() && maintenance > 3) || f.r2018()) data.RL();
  BitReader strings(section), handles(section);
  std::size_t start = data.bitPos();
  if (f.r2007()) {
    // The data stream's bit length; a zero or one running past the section throws. Example: start
    // 32 and 1000 bits give last 1031, so handles are read from bit 1032, and the string stream is
    // found from that same end.
    std::size_t bits = data.RL();
    if (bits > data.bitEnd() - start || bits == 0)
      throw BitOverrun("header larger than its section");
    // `last` is the string stream's flag bit; the handles follow it.
    std::size_t last = start + bits - 1;
    std::size_t at = stringStreamStart(strings, last + 1);
    strings.seekBit(at);
    handles.seekBit(last + 1);
  }
  HeaderWalk w(f, data, f.r2007() ? strings : data, f.r2007() ? handles : data);
  BitReader& d = data;
  HeaderVariables out;

  // R2013 adds one 64-bit value at the front, skipped.
  if (f.r2013()) d.BLL();
  w.doubles(4);
  w.texts(4);
  w.longs(2);
  if (!f.r2004()) w.refs(1);  // current viewport entity header
  w.bits(2);                  // DIMASO, DIMSHO
  w.bits(7);                  // PLINEGEN ... LIMCHECK
  if (f.r2004()) w.bits(1);
  w.bits(4);  // USRTIMER, SKPOLY, ANGDIR, SPLFRAME
  w.bits(2);  // MIRRTEXT, WORLDVIEW
  bool tilemode = d.B();
  w.bits(2);    // PLIMCHECK, VISRETAIN
  w.bits(2);    // DISPSILH, PELLIPSE
  w.shorts(2);  // PROXYGRAPHICS, TREEDEPTH
  int lunits = d.BS();
  int luprec = d.BS();
  int aunits = d.BS();
  int auprec = d.BS();
  int attmode = d.BS();
  int pdmode = d.BS();
  if (f.r2004()) w.longs(3);
  w.shorts(5);   // USERI1-5
  w.shorts(14);  // SPLINESEGS ... TEXTQLTY
  double ltscale = d.BD();
  double textsize = d.BD();
  w.doubles(5);  // TRACEWID, SKETCHINC, FILLETRAD, THICKNESS, ANGBASE
  double pdsize = d.BD();
  double plinewid = d.BD();
  w.doubles(5);  // USERR1-5
  w.doubles(4);  // CHAMFERA-D
  w.doubles(2);  // FACETRES, CMLSCALE
  double celtscale = d.BD();
  if (!f.r2007()) w.texts(1);  // MENUNAME
  w.longs(4);                  // TDCREATE, TDUPDATE
  if (f.r2004()) w.longs(3);
  w.longs(4);  // TDINDWG, TDUSRTIMER
  CmColor cecolor = w.color();
  d.H();      // HANDSEED: the DXF gets one from the objects read
  w.refs(3);  // CLAYER, TEXTSTYLE, CELTYPE
  if (f.r2007()) w.refs(1);
  w.refs(2);     // DIMSTYLE, CMLSTYLE
  w.doubles(1);  // PSVPSCALE
  // The paper space set comes first. It and the model space set that follows are each followed by
  // the same run of skipped doubles, points, references and a short.
  Point3 pInsbase = d.BD3(), pExtmin = d.BD3(), pExtmax = d.BD3();
  Point2 pLimmin = d.RD2(), pLimmax = d.RD2();
  w.doubles(1);
  w.points(3);
  w.refs(1);
  w.refs(1);
  w.shorts(1);
  w.refs(1);
  w.points(6);
  Point3 insbase = d.BD3(), extmin = d.BD3(), extmax = d.BD3();
  Point2 limmin = d.RD2(), limmax = d.RD2();
  w.doubles(1);
  w.points(3);
  w.refs(1);
  w.refs(1);
  w.shorts(1);
  w.refs(1);
  w.points(6);
  w.texts(2);  // DIMPOST, DIMAPOST
  double dimscale = d.BD();
  double dimasz = d.BD();
  w.doubles(7);
  if (f.r2007()) {
    w.doubles(2);
    w.shorts(1);
    w.color();
  }
  w.bits(6);
  w.shorts(3);
  if (f.r2007()) w.shorts(1);
  double dimtxt = d.BD();
  w.doubles(7);
  w.doubles(1);  // DIMALTRND
  w.bits(1);
  w.shorts(1);
  w.bits(4);
  w.color();
  w.color();
  w.color();
  w.shorts(11);  // DIMADEC ... DIMJUST
  w.bits(2);     // DIMSD1, DIMSD2
  w.shorts(4);   // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
  w.bits(1);     // DIMUPT
  w.shorts(1);   // DIMATFIT
  if (f.r2007()) w.bits(1);
  if (f.r2010()) {
    w.bits(1);
    w.doubles(1);
    w.texts(1);
    w.doubles(1);
    w.texts(1);
  }
  w.refs(5);
  if (f.r2007()) w.refs(3);
  w.shorts(2);                // DIMLWD, DIMLWE
  w.refs(9);                  // table controls
  if (!f.r2004()) w.refs(1);  // R13-R15: viewport entity header control
  w.refs(3);                  // ACAD_GROUP, ACAD_MLINESTYLE, named objects
  w.shorts(2);
  w.texts(2);
  w.refs(3);
  if (f.r2004()) w.refs(2);
  if (f.r2007()) w.refs(1);
  if (f.r2013()) w.refs(1);
  std::int32_t flags = d.BL();
  // $INSUNITS is the last value read; nothing after it in the section is visited.
  int insunits = d.BS();

  (void)tilemode;
  addPoint(out, "$INSBASE", insbase);
  addPoint(out, "$EXTMIN", extmin);
  addPoint(out, "$EXTMAX", extmax);
  addPoint(out, "$LIMMIN", limmin);
  addPoint(out, "$LIMMAX", limmax);
  add(out, "$LTSCALE", 40, ltscale);
  add(out, "$TEXTSIZE", 40, textsize);
  add(out, "$DIMSCALE", 40, dimscale);
  add(out, "$DIMASZ", 40, dimasz);
  add(out, "$DIMTXT", 40, dimtxt);
  addInt(out, "$LUNITS", 70, lunits);
  addInt(out, "$LUPREC", 70, luprec);
  addInt(out, "$AUNITS", 70, aunits);
  addInt(out, "$AUPREC", 70, auprec);
  addInt(out, "$ATTMODE", 70, attmode);
  addInt(out, "$PDMODE", 70, pdmode);
  add(out, "$PDSIZE", 40, pdsize);
  add(out, "$PLINEWID", 40, plinewid);
  // Only the color index goes out, in group 62.
  addInt(out, "$CECOLOR", 62, cecolor.index);
  add(out, "$CELTSCALE", 40, celtscale);
  addInt(out, "$INSUNITS", 70, insunits);
  addPoint(out, "$PINSBASE", pInsbase);
  addPoint(out, "$PEXTMIN", pExtmin);
  addPoint(out, "$PEXTMAX", pExtmax);
  addPoint(out, "$PLIMMIN", pLimmin);
  addPoint(out, "$PLIMMAX", pLimmax);
  (void)flags;
  return out;
}

}  // namespace vel::dwg
