/*
 * Paints drawing entities onto a cairo context whose user space is paper millimetres.
 * renderEntities optionally clips to a paper rectangle, then hands each entity to a Painter, whose
 * top() visits the entity's variant data and dispatches to one shape overload per kind. Block
 * references recurse through blockContents, passing an Inherited record with the composed
 * transform and the reference's resolved layer, colour, lineweight and linetype. pen() resolves an
 * entity's properties and applies them through use(), which gathers consecutive strokes of an
 * unchanged pen into one cairo path. Fills and wide polylines flush that path first, and the
 * caller must flush once more at the end, or the last strokes are never painted.
 */
#include "host/plot/plot_renderer.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "host/drawing/text_content.h"
#include "host/drawing/text_metrics.h"
#include "host/drawing/text_placement.h"
#include "host/plot/plot_style_table.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

// blockContents stops at this depth, so a block that references itself ends after 32 levels
// instead of recursing without end.
constexpr int kMaxNesting = 32;
constexpr double kLineSpacing = 5.0 / 3.0;  // a multi-line text's baseline distance in heights
constexpr double kTwoPi = 2 * std::numbers::pi;

// Passes the six Affine fields to cairo_matrix_init in cairo's order (xx, yx, xy, yy, x0, y0).
cairo_matrix_t toCairo(const Affine& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
  return c;
}

// The square root of the absolute determinant is the factor by which lengths scale on average: a
// rotation with a uniform scale of 2 has determinant 4 and gives 2, while a non-uniform scale of 2
// by 0.5 gives 1.
double scaleOf(const Affine& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

// One cairo face per FreeType face, kept for the process like the faces themselves.
cairo_font_face_t* cairoFace(void* ftFace) {
  static std::mutex mutex;
  static std::map<void*, cairo_font_face_t*> faces;
  std::lock_guard lock(mutex);
  auto& f = faces[ftFace];
  // The map lookup inserts a null entry on first use, which this line fills; the cairo face is
  // never destroyed, and the mutex guards the static map across threads.
  if (!f) f = cairo_ft_font_face_create_for_ft_face(static_cast<FT_Face>(ftFace), 0);
  return f;
}

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range; for example U+00E9 becomes
// 0xC3 0xA9 (0xC0 | 3, then 0x80 | 0x29).
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// ASCII case-insensitive comparison, byte by byte; lengths are compared first, so names of
// different length never match.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// What an entity inherits from the block reference that draws it.
struct Inherited {
  Affine toWorld;                 // block coordinates to world
  const Layer* layer = nullptr;   // the reference's layer, for entities on layer "0"
  Color color{7, std::nullopt};   // for ByBlock
  int lineweight = lw::kDefault;  // for ByBlock
  // The root record keeps this and colour 7, so a ByBlock entity drawn outside any block gets a
  // solid line and colour 7.
  std::string linetype = "Continuous";
};

class Painter {
 public:
  Painter(cairo_t* cr, const Drawing& d, const RenderSettings& s) : cr_(cr), d_(d), s_(s) {
    std::string lwDefault = headerValue(d, "$LWDEFAULT");
    // Header lineweights are hundredths of a millimetre; the value is clamped to 0..211 and
    // replaces the default of 25 used for entities whose weight stays negative.
    if (!lwDefault.empty()) defaultLineweight_ = std::clamp(std::atoi(lwDefault.c_str()), 0, 211);
    std::string ltScale = headerValue(d, "$LTSCALE");
    if (!ltScale.empty()) globalLinetypeScale_ = std::atof(ltScale.c_str());
    // atof returns 0 for text it cannot parse, and this test also rejects negatives and NaN, so
    // any such header falls back to a scale of 1.
    if (!(globalLinetypeScale_ > 0)) globalLinetypeScale_ = 1;
    // Round caps and joins are the default for every stroke; constant-width polylines switch to
    // butt and miter only inside their own save and restore.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  }

  void top(const Entity& e) {
    Inherited root;
    // Top-level entities start with an identity transform, no inherited layer and depth 0.
    root.toWorld = Affine{};
    entity(e, root, 0);
  }

 private:
  // ---- properties -----------------------------------------------------------------------

  const Layer* layerOf(const Entity& e, const Inherited& in) const {
    // Inside a block, entities on layer "0" take the reference's layer; at the top level in.layer
    // is null, so layer "0" is looked up like any other.
    if (in.layer && e.layer == "0") return in.layer;
    return findLayer(d_, e.layer);
  }

  // Defpoints never plots, also when the drawing's layer table does not list it.
  static bool plotted(const Entity& e, const Layer* layer) {
    // A layer missing from the table still plots, unless it is named Defpoints.
    if (!layer) return !sameName(e.layer, "Defpoints");
    return layer->on && !layer->frozen && layer->plot && !sameName(layer->name, "Defpoints");
  }

  Color colorOf(const Entity& e, const Layer* layer, const Inherited& in) const {
    Color c = e.color;
    // ByBlock is resolved before ByLayer; the inherited colour was itself resolved by colorOf on
    // the reference, so it never stays ByBlock or ByLayer.
    if (c.byBlock()) c = in.color;
    if (c.byLayer()) c = layer ? layer->color : Color{7, std::nullopt};
    if (!c.rgb) c.aci = std::abs(c.aci);
    // Without a true colour a negative index counts by its absolute value; any index still outside
    // 1..255 becomes 7.
    if (c.aci < 1 || c.aci > 255) c.aci = 7;
    return c;
  }

  int lineweightOf(const Entity& e, const Layer* layer, const Inherited& in) const {
    int w = e.lineweight;
    if (w == lw::kByBlock) w = in.lineweight;
    if (w == lw::kByLayer) w = layer ? layer->lineweight : lw::kDefault;
    // Any weight still negative after ByBlock and ByLayer, such as the default marker, takes the
    // header default; values are hundredths of a millimetre, so 25 plots as 0.25 mm.
    if (w < 0) w = defaultLineweight_;
    return w;
  }

  std::string linetypeOf(const Entity& e, const Layer* layer, const Inherited& in) const {
    if (sameName(e.linetype, "ByBlock")) return in.linetype;
    if (sameName(e.linetype, "ByLayer")) return layer ? layer->linetype : "Continuous";
    return e.linetype;
  }

  // Sets colour, width and dashes for the entity; false when it is not to be plotted.
  bool pen(const Entity& e, const Inherited& in, const Affine& map) {
    const Layer* layer = layerOf(e, in);
    if (!plotted(e, layer)) return false;
    Color c = colorOf(e, layer, in);
    double lwMm = lineweightOf(e, layer, in) / 100.0;
    // The plot style table turns the colour index, true colour and lineweight into the pen
    // actually used.
    Pen p = applyPlotStyle(s_.styles, c.aci >= 1 && c.aci <= 255 ? c.aci : 7, c.rgb, lwMm);
    PenState next;
    next.rgb = p.rgb;
    // With lineweights switched off every line plots at the thinnest width; otherwise no line is
    // drawn thinner than it.
    next.width = s_.lineweights ? std::max(p.lineweightMm, kThinnestLineMm) : kThinnestLineMm;
    // The dash lengths depend on the entity's transform, so the same linetype dashes differently
    // in scaled block references.
    next.dash = dashes(e, layer, in, map);
    use(next);
    return true;
  }

  // Strokes of one pen are gathered into one path and stroked together: a sheet's thousands of
  // lines then cost one stroke operation per pen instead of one each, which is most of the cost
  // of a PDF page. Anything painted another way flushes the gathered path first, so the order of
  // painting is kept.
  struct PenState {
    std::uint32_t rgb = 0;
    double width = 0;
    std::vector<double> dash;  // empty: solid
    // Defaulted equality compares colour, width and every dash length, so any difference starts a
    // new gathered path.
    bool operator==(const PenState&) const = default;
  };

  void use(const PenState& next) {
    // An unchanged pen leaves the gathered path open, so the next segments join it and are stroked
    // together.
    if (applied_ && *applied_ == next) return;
    // cairo strokes with the state current at cairo_stroke, so the gathered path must be stroked
    // before the new colour, width or dash is set.
    flush();
    // The colour is packed as 0xRRGGBB and each channel is scaled to 0..1.
    cairo_set_source_rgb(cr_, ((next.rgb >> 16) & 0xFF) / 255.0, ((next.rgb >> 8) & 0xFF) / 255.0,
                         (next.rgb & 0xFF) / 255.0);
    cairo_set_line_width(cr_, next.width);
    if (next.dash.empty())
      cairo_set_dash(cr_, nullptr, 0, 0);
    else
      cairo_set_dash(cr_, next.dash.data(), static_cast<int>(next.dash.size()), 0);
    applied_ = next;
  }

  // Called after cairo's state was changed outside use(): the next pen sets everything again.
  void forgetPen() { applied_.reset(); }

 public:
  void flush() {
    // cairo_stroke also clears the path, so after this the next entity starts a fresh one; this is
    // public so renderEntities can paint the last gathered strokes.
    if (!pending_) return;
    cairo_stroke(cr_);
    pending_ = false;
  }

 private:
  std::vector<double> dashes(const Entity& e, const Layer* layer, const Inherited& in,
                             const Affine& map) {
    std::string name = linetypeOf(e, layer, in);
    const Linetype* lt = nullptr;
    // Names match without regard to case; when several linetypes share a name, the last one wins.
    for (const auto& t : d_.linetypes)
      if (sameName(t.name, name)) lt = &t;
    // An unknown linetype or one with fewer than two pattern entries draws solid.
    if (!lt || lt->pattern.size() < 2) return {};
    // Pattern lengths are in drawing units; this factor carries them to paper millimetres through
    // the entity's and the paper's scales, times the entity's and the header's linetype scales.
    double k = scaleOf(map) * scaleOf(s_.toPaper) * e.linetypeScale * globalLinetypeScale_;
    std::vector<double> dash;
    double total = 0;
    for (double v : lt->pattern) {
      double len = std::abs(v) * k;
      total += len;
      // Dashes and gaps alternate in cairo; a pattern of two dashes in a row merges them.
      bool on = v >= 0;
      if (dash.size() % 2 == (on ? 1u : 0u)) {
        if (dash.empty())
          dash.push_back(0);
        else
          dash.back() += len;
        if (!on) continue;
      }
      dash.push_back(len);
    }
    // A pattern finer than a tenth of a millimetre would plot as a solid line at great cost.
    if (total < 0.1 || dash.size() < 2) return {};
    // cairo swaps the roles of dash and gap on each repeat of an odd-length array, so a
    // zero-length gap is appended to keep every entry's role.
    if (dash.size() % 2) dash.push_back(0);
    return dash;
  }

  // ---- paths ----------------------------------------------------------------------------

  // Runs `build` with user space in the entity's coordinates; the path stays on the paper.
  template <class F>
  void inSpace(const Affine& map, F&& build) {
    cairo_save(cr_);
    // The entity map runs first and the paper map after it, so coordinates given inside build go
    // from entity space through world space to millimetres.
    cairo_matrix_t m = toCairo(map.then(s_.toPaper));
    cairo_transform(cr_, &m);
    build();
    // The path survives the restore, but the strokes happen later in paper space, so line widths
    // stay in paper millimetres and are never scaled by the entity's transform.
    cairo_restore(cr_);
  }

  // Only marks the gathered path as unstroked; the stroke itself waits for flush().
  void stroke() { pending_ = true; }

  // The bulge is the tangent of a quarter of the arc's included angle: bulge 1 gives theta = pi, a
  // half circle whose radius is half the chord and whose centre is the chord's midpoint, as cos(pi
  // / 2) is 0.
  void bulgeTo(const Vec3& p, const Vec3& q, double bulge) {
    if (std::abs(bulge) < 1e-12) {
      cairo_line_to(cr_, q.x, q.y);
      return;
    }
    double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
    // Coincident endpoints give no arc and add nothing.
    if (chord == 0) return;
    double theta = 4 * std::atan(bulge);
    double radius = chord / (2 * std::sin(std::abs(theta) / 2));
    double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    // For bulges above 1 the arc spans more than half a circle, the cosine turns negative and the
    // centre moves across the chord.
    double sagittaToCenter = radius * std::cos(theta / 2);  // signed by the turn's direction
    double nx = -dy / chord, ny = dx / chord;
    double side = bulge > 0 ? 1 : -1;
    double cx = mx + nx * sagittaToCenter * side, cy = my + ny * sagittaToCenter * side;
    double a0 = std::atan2(p.y - cy, p.x - cx), a1 = std::atan2(q.y - cy, q.x - cx);
    // Positive bulges turn with increasing angle (cairo_arc), negative ones with decreasing angle
    // (cairo_arc_negative); cairo first adds a line from the current point p to the arc's start,
    // which has no length here.
    if (bulge > 0)
      cairo_arc(cr_, cx, cy, radius, a0, a1);
    else
      cairo_arc_negative(cr_, cx, cy, radius, a0, a1);
  }

  // ---- entities -------------------------------------------------------------------------

  void entity(const Entity& e, const Inherited& in, int depth) {
    // std::visit calls the shape overload matching the data's alternative, so every alternative
    // needs an overload for this to compile.
    if (e.invisible) return;
    std::visit([&](const auto& data) { shape(e, data, in, depth); }, e.data);
  }

  void shape(const Entity& e, const Line& l, const Inherited& in, int) {
    // pen() comes first: it may flush the old gathered path, so the new segment joins a path whose
    // pen it shares.
    if (!pen(e, in, in.toWorld)) return;
    inSpace(in.toWorld, [&] {
      cairo_move_to(cr_, l.start.x, l.start.y);
      cairo_line_to(cr_, l.end.x, l.end.y);
    });
    stroke();
  }

  void shape(const Entity& e, const Circle& c, const Inherited& in, int) {
    if (c.radius <= 0 || !pen(e, in, in.toWorld)) return;
    inSpace(in.toWorld, [&] {
      // The gathered path may hold earlier segments; a new sub-path keeps cairo_arc from joining
      // the circle to their last point with a line.
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, c.center.x, c.center.y, c.radius, 0, kTwoPi);
      cairo_close_path(cr_);
    });
    stroke();
  }

  void shape(const Entity& e, const Arc& a, const Inherited& in, int) {
    if (a.radius <= 0 || !pen(e, in, in.toWorld)) return;
    double s = a.startAngle * std::numbers::pi / 180, t = a.endAngle * std::numbers::pi / 180;
    while (t <= s) t += kTwoPi;
    inSpace(in.toWorld, [&] {
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, a.center.x, a.center.y, a.radius, s, t);
    });
    stroke();
  }

  void shape(const Entity& e, const Ellipse& el, const Inherited& in, int) {
    double major = std::hypot(el.majorAxis.x, el.majorAxis.y);
    if (major <= 0 || el.ratio <= 0 || !pen(e, in, in.toWorld)) return;
    double s = el.startParam, t = el.endParam;
    while (t <= s) t += kTwoPi;
    // A unit circle is scaled to the axis lengths, turned to the major axis, moved to the centre
    // and then taken into world space.
    Affine local = Affine::scale(major, major * el.ratio)
                       .then(Affine::rotate(std::atan2(el.majorAxis.y, el.majorAxis.x)))
                       .then(Affine::translate(el.center))
                       .then(in.toWorld);
    inSpace(local, [&] {
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, 0, 0, 1, s, t);
    });
    stroke();
  }

  struct Vertex {
    Vec3 p;
    double startWidth, endWidth, bulge;
  };

  void polyline(const Entity& e, const std::vector<Vertex>& v, bool closed, const Inherited& in) {
    // A single vertex draws nothing.
    if (v.size() < 2 || !pen(e, in, in.toWorld)) return;
    bool wide = std::any_of(v.begin(), v.end(),
                            [](const Vertex& x) { return x.startWidth > 0 || x.endWidth > 0; });
    // A closed polyline has one more segment, from the last vertex back to the first, which the
    // modulo below wraps to.
    size_t segments = closed ? v.size() : v.size() - 1;
    if (!wide) {
      inSpace(in.toWorld, [&] {
        cairo_move_to(cr_, v[0].p.x, v[0].p.y);
        // Each vertex's bulge shapes the segment leading to the next vertex.
        for (size_t i = 0; i < segments; ++i) bulgeTo(v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
        if (closed) cairo_close_path(cr_);
      });
      return stroke();
    }
    // Wide polylines are painted at once rather than gathered, so the pending path is stroked
    // first; otherwise its strokes would take the band's width and end up in the band's path.
    flush();
    // Constant means every vertex's start and end width equal the first vertex's start width.
    bool constant = std::all_of(v.begin(), v.end(), [&](const Vertex& x) {
      return x.startWidth == v[0].startWidth && x.endWidth == v[0].startWidth;
    });
    if (constant) {
      // A band of even width is a stroke of that width: joins and arcs come out exact.
      inSpace(in.toWorld, [&] {
        cairo_move_to(cr_, v[0].p.x, v[0].p.y);
        for (size_t i = 0; i < segments; ++i) bulgeTo(v[i].p, v[(i + 1) % v.size()].p, v[i].bulge);
        if (closed) cairo_close_path(cr_);
      });
      cairo_save(cr_);
      cairo_set_line_width(
          cr_, std::max(v[0].startWidth * scaleOf(in.toWorld.then(s_.toPaper)), kThinnestLineMm));
      // Butt caps and miter joins end the band square at its vertices; the restore below returns
      // cairo to the state use() set, so the applied pen stays valid.
      cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
      cairo_set_dash(cr_, nullptr, 0, 0);
      cairo_stroke(cr_);
      cairo_restore(cr_);
      return;
    }
    // Tapering widths: each segment a filled band between its two widths.
    for (size_t i = 0; i < segments; ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % v.size()];
      // Each band is filled on its own in the pen's colour, from the segment's start width to its
      // end width.
      taperedSegment(a.p, b.p, a.bulge, a.startWidth, a.endWidth, in.toWorld);
    }
  }

  void taperedSegment(const Vec3& p, const Vec3& q, double bulge, double w0, double w1,
                      const Affine& map) {
    // Sample the centre line, then offset by half the width interpolated along it.
    std::vector<Vec3> pts, normals;
    double dx = q.x - p.x, dy = q.y - p.y, chord = std::hypot(dx, dy);
    if (chord == 0) return;
    if (std::abs(bulge) < 1e-12) {
      pts = {p, q};
      // A straight segment needs only its two ends, both offset along the left-hand normal of the
      // chord.
      normals = {{-dy / chord, dx / chord, 0}, {-dy / chord, dx / chord, 0}};
    } else {
      double theta = 4 * std::atan(bulge);
      double radius = chord / (2 * std::sin(std::abs(theta) / 2));
      double side = bulge > 0 ? 1 : -1;
      double toC = radius * std::cos(theta / 2) * side;
      // The centre lies on the perpendicular through the chord's midpoint, found as in bulgeTo.
      double cx = (p.x + q.x) / 2 - dy / chord * toC, cy = (p.y + q.y) / 2 + dx / chord * toC;
      double a0 = std::atan2(p.y - cy, p.x - cx);
      // About one sample per 0.05 radians, between 4 and 256 segments: a half circle (pi / 0.05)
      // gets 62.
      int n = std::clamp(static_cast<int>(std::abs(theta) / 0.05), 4, 256);
      for (int k = 0; k <= n; ++k) {
        double a = a0 + theta * k / n;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
        // Multiplying by side keeps each normal on the left of the travel direction: towards the
        // centre on counterclockwise arcs, away from it on clockwise ones, as on straight
        // segments.
        normals.push_back({-std::cos(a) * side, -std::sin(a) * side, 0});
      }
    }
    inSpace(map, [&] {
      size_t n = pts.size();
      for (size_t k = 0; k < n; ++k) {
        // The half width is interpolated linearly by sample index, so the first sample gets w0 / 2
        // and the last w1 / 2.
        double w = (w0 + (w1 - w0) * k / (n - 1)) / 2;
        double x = pts[k].x + normals[k].x * w, y = pts[k].y + normals[k].y * w;
        if (k == 0)
          cairo_move_to(cr_, x, y);
        else
          cairo_line_to(cr_, x, y);
      }
      // The outline runs forward along the left edge and back along the right, closing into one
      // band.
      for (size_t k = n; k-- > 0;) {
        double w = (w0 + (w1 - w0) * k / (n - 1)) / 2;
        cairo_line_to(cr_, pts[k].x - normals[k].x * w, pts[k].y - normals[k].y * w);
      }
      cairo_close_path(cr_);
    });
    cairo_fill(cr_);
  }

  void shape(const Entity& e, const LwPolyline& pl, const Inherited& in, int) {
    std::vector<Vertex> v;
    for (const auto& x : pl.vertices) {
      // A polyline-wide constant width, when present, replaces every vertex's own widths.
      double sw = pl.constantWidth.value_or(x.startWidth),
             ew = pl.constantWidth.value_or(x.endWidth);
      v.push_back({{x.x, x.y, pl.elevation}, sw, ew, x.bulge});
    }
    polyline(e, v, pl.closed, in);
  }

  void shape(const Entity& e, const Polyline& pl, const Inherited& in, int) {
    std::vector<Vertex> v;
    // When any of the flags tested here is set, widths and bulges are dropped and the vertices
    // join with thin straight segments.
    bool flat = !(pl.flags & (8 | 16 | 64));
    for (const auto& x : pl.vertices) {
      if (x.flags & 16) continue;  // spline frame control points are not drawn
      double sw = flat ? x.startWidth : 0, ew = flat ? x.endWidth : 0;
      v.push_back({x.point, sw, ew, flat ? x.bulge : 0});
    }
    polyline(e, v, pl.closed(), in);
  }

  // De Boor's algorithm on the (rational) control points.
  static Vec3 splinePoint(const Spline& s, double u) {
    int p = s.degree, n = static_cast<int>(s.controlPoints.size()) - 1;
    const auto& k = s.knots;
    // The span is the last knot interval starting at or before u, kept between p and n, so u at
    // the domain's end uses the final span.
    int span = p;
    while (span < n && u >= k[span + 1]) ++span;
    std::vector<std::array<double, 4>> d(p + 1);
    for (int j = 0; j <= p; ++j) {
      const Vec3& c = s.controlPoints[span - p + j];
      // Weights count only when there is one for each control point; otherwise the curve is
      // non-rational.
      double w = s.weights.size() == s.controlPoints.size() ? s.weights[span - p + j] : 1;
      d[j] = {c.x * w, c.y * w, c.z * w, w};
    }
    for (int r = 1; r <= p; ++r) {
      for (int j = p; j >= r; --j) {
        double lo = k[span - p + j], hi = k[span + 1 + j - r];
        // A zero-length knot interval would divide by zero and gives a blend factor of 0 instead.
        double a = hi - lo == 0 ? 0 : (u - lo) / (hi - lo);
        for (int c = 0; c < 4; ++c) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
      }
    }
    // The result is divided back out of homogeneous coordinates; a zero weight is treated as 1.
    double w = d[p][3] == 0 ? 1 : d[p][3];
    return {d[p][0] / w, d[p][1] / w, d[p][2] / w};
  }

  void shape(const Entity& e, const Spline& s, const Inherited& in, int) {
    std::vector<Vec3> pts;
    int p = s.degree, n = static_cast<int>(s.controlPoints.size());
    // Sampling needs a degree of at least 1, more control points than the degree and exactly n + p
    // + 1 knots.
    if (p >= 1 && n > p && static_cast<int>(s.knots.size()) == n + p + 1) {
      double u0 = s.knots[p], u1 = s.knots[n];
      // Twelve samples per control point, between 16 and 2000: four control points give 48 steps
      // and 49 points.
      int steps = std::clamp(n * 12, 16, 2000);
      for (int i = 0; i <= steps && u1 > u0; ++i)
        pts.push_back(splinePoint(s, u0 + (u1 - u0) * i / steps));
    }
    // Without a usable knot vector or domain, the fit points, else the control points, are joined
    // by straight lines.
    if (pts.empty()) pts = s.fitPoints.empty() ? s.controlPoints : s.fitPoints;
    if (pts.size() < 2 || !pen(e, in, in.toWorld)) return;
    inSpace(in.toWorld, [&] {
      cairo_move_to(cr_, pts[0].x, pts[0].y);
      for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
      // Bit 1 of the flags closes the curve.
      if (s.flags & 1) cairo_close_path(cr_);
    });
    stroke();
  }

  // ---- texts ----------------------------------------------------------------------------

  std::string fontOf(const std::string& styleName) const {
    const TextStyle* s = findTextStyle(d_, styleName);
    // An unknown style gives an empty font name.
    return s ? s->fontFile : std::string();
  }

  // Glyphs in glyph space (cap heights, y up) mapped by `glyphMap` into the entity's space.
  void glyphs(const GlyphRun& run, size_t from, size_t to, const Affine& glyphMap,
              const Affine& toWorld) {
    // Glyphs leave the gathered path alone, and pen() flushed it unless it has this colour, so
    // painting them before it changes nothing on the sheet.
    cairo_save(cr_);
    cairo_matrix_t m = toCairo(glyphMap.then(toWorld).then(s_.toPaper));
    cairo_transform(cr_, &m);
    size_t i = from;
    while (i < to) {
      void* face = run.glyphs[i].face;
      size_t j = i;
      std::vector<cairo_glyph_t> gl;
      std::vector<cairo_text_cluster_t> clusters;
      std::string utf8;
      // One cairo call uses one font face, so consecutive glyphs of the same face are painted
      // together, each at its laid-out x on the baseline.
      for (; j < to && run.glyphs[j].face == face; ++j) {
        const PlacedGlyph& g = run.glyphs[j];
        gl.push_back({g.index, g.x, 0});
        size_t before = utf8.size();
        appendUtf8(utf8, g.codePoint);
        // Each cluster ties one glyph to the UTF-8 bytes of its code point, so the text can be
        // extracted from output such as PDF.
        clusters.push_back({static_cast<int>(utf8.size() - before), 1});
      }
      double em = emInCapHeights(face);
      cairo_set_font_face(cr_, cairoFace(face));
      cairo_matrix_t fm;
      // The font matrix makes one glyph-space unit one cap height and flips y, as glyphMap works
      // in cap heights with y up.
      cairo_matrix_init(&fm, em, 0, 0, -em, 0, 0);  // glyph outlines point down in cairo
      cairo_set_font_matrix(cr_, &fm);
      cairo_font_options_t* opts = cairo_font_options_create();
      // Hinting is switched off so outlines and advances follow the layout exactly at every scale.
      cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
      cairo_set_font_options(cr_, opts);
      cairo_font_options_destroy(opts);
      cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), gl.data(),
                             static_cast<int>(gl.size()), clusters.data(),
                             static_cast<int>(clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
      i = j;
    }
    cairo_restore(cr_);
  }

  void text(const Entity& e, const TextData& t, const Text& shown, const Inherited& in) {
    // Empty text or a non-positive height draws nothing, and text without glyphs returns before
    // pen() so the pen state is left as it was.
    if (shown.empty() || t.height <= 0) return;
    GlyphRun run = layoutGlyphs(fontOf(t.style), shown);
    if (run.glyphs.empty() || !pen(e, in, in.toWorld)) return;
    TextInk ink = fontTextMeasurer().measure(fontOf(t.style), shown);
    // The measured descent and the run's advance let textGlyphMap place the run by the text's
    // alignment.
    glyphs(run, 0, run.glyphs.size(), textGlyphMap(t, run.advance, ink.descent), in.toWorld);
  }

  void shape(const Entity& e, const SingleText& t, const Inherited& in, int) {
    text(e, t, plainSingleLine(fromUtf8(t.text)), in);
  }
  void shape(const Entity& e, const Attrib& a, const Inherited& in, int) {
    if (!a.invisible()) text(e, a, plainSingleLine(fromUtf8(a.text)), in);
  }
  // Attribute definitions show through their references' attributes; only constant ones draw.
  void shape(const Entity& e, const AttDef& a, const Inherited& in, int depth) {
    if (depth > 0 && (a.flags & 2) && !a.invisible())
      text(e, a, plainSingleLine(fromUtf8(a.text)), in);
  }

  void shape(const Entity& e, const MText& t, const Inherited& in, int) {
    if (t.height <= 0) return;
    std::string font = fontOf(t.style);
    const TextStyle* style = findTextStyle(d_, t.style);
    // A style's width factor stretches glyphs horizontally; a missing style or a non-positive
    // factor means 1.
    double wf = style && style->widthFactor > 0 ? style->widthFactor : 1;
    double h = t.height;
    // Lines after wrapping at the box width, character by character.
    std::vector<std::pair<GlyphRun, std::pair<size_t, size_t>>> lines;
    for (const auto& line : plainMTextLines(fromUtf8(t.text))) {
      GlyphRun run = layoutGlyphs(font, line);
      size_t start = 0;
      // Glyph x positions are in cap heights, so the box width is divided by the glyph scale:
      // width 50 at height 2.5 and factor 1 allows 20 units per line; without a width lines never
      // wrap.
      double limit = t.width > 0 ? t.width / (h * wf) : HUGE_VAL;
      for (size_t k = 1; k < run.glyphs.size(); ++k) {
        // A line breaks before the first glyph lying more than the limit past the line's start,
        // wherever it falls within a word.
        if (run.glyphs[k].x - run.glyphs[start].x > limit) {
          lines.push_back({run, {start, k}});
          start = k;
        }
      }
      size_t end = run.glyphs.size();
      lines.push_back({std::move(run), {start, end}});
    }
    if (lines.empty()) return;
    double widest = 0;
    for (const auto& [run, range] : lines) {
      if (range.first >= range.second) continue;
      double startX = run.glyphs[range.first].x;
      // A piece ends where the next piece's first glyph starts, or at the run's advance for the
      // last piece.
      double endX = range.second < run.glyphs.size() ? run.glyphs[range.second].x : run.advance;
      widest = std::max(widest, (endX - startX) * h * wf);
    }
    if (widest <= 0 || !pen(e, in, in.toWorld)) return;
    // Baselines are spaced by the height times 5/3 times the entity's spacing factor: three lines
    // of height 2.5 at factor 1 step 4.17 apart, for a total height of 2.5 + 2 * 4.17 = 10.83.
    double step = h * kLineSpacing * t.lineSpacing;
    double height = h + (lines.size() - 1) * step;
    // Attachments 1..9 run row by row from top left: 1 is top left, 5 middle centre, 9 bottom
    // right.
    int at = std::clamp(t.attachment, 1, 9) - 1, col = at % 3, row = at / 3;
    double boxW = t.width > 0 ? std::max(t.width, widest) : widest;
    // The insertion point sits at the top, middle or bottom of the block of lines; each baseline
    // lies one height below the top plus one step per line before it.
    double top = row == 0 ? 0 : row == 1 ? height / 2 : height;
    double rotation = t.direction ? std::atan2(t.direction->y, t.direction->x)
                                  : t.rotation * std::numbers::pi / 180;
    Affine place = Affine::rotate(rotation).then(Affine::translate(t.insert));
    for (size_t li = 0; li < lines.size(); ++li) {
      const auto& [run, range] = lines[li];
      // Empty lines draw nothing but still count in li, so blank lines keep their vertical space.
      if (range.first >= range.second) continue;
      double startX = run.glyphs[range.first].x;
      double endX = range.second < run.glyphs.size() ? run.glyphs[range.second].x : run.advance;
      double lineW = (endX - startX) * h * wf;
      // For the left column x0 is 0; for the centre column it reduces to -lineW / 2 and for the
      // right to -lineW, so each line centres on or ends at the insertion point whatever the box
      // width.
      double x0 = -col * boxW / 2 + col * (boxW - lineW) / 2;
      double baseline = top - h - li * step;
      Affine glyphMap;
      glyphMap.a = h * wf;
      glyphMap.d = h;
      glyphMap.e = x0 - startX * h * wf;
      glyphMap.f = baseline;
      glyphs(run, range.first, range.second, glyphMap.then(place), in.toWorld);
    }
  }

  // ---- blocks ---------------------------------------------------------------------------

  void blockContents(const Entity& ref, const Block& block, const Affine& toParent,
                     const Inherited& in, int depth) {
    // Past the nesting limit the block's contents are skipped silently.
    if (depth >= kMaxNesting) return;
    const Layer* layer = layerOf(ref, in);
    // A reference on a layer that does not plot hides all of its contents.
    if (!plotted(ref, layer)) return;
    Inherited inner;
    // The block's own map runs first, then the outer transform, so nested references compose from
    // the inside out.
    inner.toWorld = toParent.then(in.toWorld);
    inner.layer = layer;
    // The reference's resolved colour, lineweight and linetype become the ByBlock values of its
    // entities.
    inner.color = colorOf(ref, layer, in);
    inner.lineweight = lineweightOf(ref, layer, in);
    inner.linetype = linetypeOf(ref, layer, in);
    for (const auto& child : block.entities) entity(*child, inner, depth + 1);
  }

  void shape(const Entity& e, const Insert& ins, const Inherited& in, int depth) {
    if (BlockPtr block = findBlock(d_, ins.name)) {
      double r = ins.rotation * std::numbers::pi / 180;
      // Array counts are clamped to 1..10000; a plain reference is one column by one row.
      int cols = std::clamp(ins.columns, 1, 10000), rows = std::clamp(ins.rows, 1, 10000);
      for (int c = 0; c < cols; ++c) {
        for (int rw = 0; rw < rows; ++rw) {
          // The array offset is applied after scaling and before rotation, so copies step along
          // the reference's rotated axes: two columns with spacing 10 put the second copy 10 units
          // along the rotated x.
          Affine m = Affine::translate({-block->base.x, -block->base.y, -block->base.z})
                         .then(Affine::scale(ins.xScale, ins.yScale, ins.zScale))
                         .then(Affine::translate({c * ins.columnSpacing, rw * ins.rowSpacing, 0}))
                         .then(Affine::rotate(r))
                         .then(Affine::translate(ins.insert));
          blockContents(e, *block, m, in, depth);
        }
      }
    }
    // Attributes live in the reference's own space, not the block's.
    for (const auto& a : ins.attributes) entity(*a, in, depth + 1);
  }

  void shape(const Entity& e, const Dimension& dim, const Inherited& in, int depth) {
    // The dimension's block is drawn with an identity map, so its entities are taken to be in the
    // dimension's own space.
    if (BlockPtr block = findBlock(d_, dim.blockName))
      blockContents(e, *block, Affine{}, in, depth);
  }

  void shape(const Entity& e, const Solid& s, const Inherited& in, int) {
    if (!pen(e, in, in.toWorld)) return;
    // A fill paints at once, so the gathered strokes go first to keep the order of painting.
    flush();
    inSpace(in.toWorld, [&] {
      cairo_move_to(cr_, s.corners[0].x, s.corners[0].y);
      cairo_line_to(cr_, s.corners[1].x, s.corners[1].y);
      cairo_line_to(cr_, s.corners[3].x, s.corners[3].y);
      cairo_line_to(cr_, s.corners[2].x, s.corners[2].y);
      cairo_close_path(cr_);
    });
    // The preserved outline is then marked for stroking solid at the pen's width, so the solid
    // covers its edges the way lines do.
    cairo_fill_preserve(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
    // The dash was cleared outside use(), so the next pen() sets its state again and flushes the
    // outline first.
    forgetPen();
    stroke();
  }

  void hatchPath(const HatchPath& path, double elevation) {
    if (path.isPolyline()) {
      const auto& v = path.vertices;
      if (v.empty()) return;
      cairo_move_to(cr_, v[0].x, v[0].y);
      // Open boundaries skip the segment from the last vertex back to the first; the close below
      // still joins them with a straight line.
      for (size_t i = 0; i + 1 < v.size() || (path.closed && i < v.size()); ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % v.size()];
        bulgeTo({a.x, a.y, elevation}, {b.x, b.y, elevation}, a.bulge);
      }
      cairo_close_path(cr_);
      return;
    }
    bool first = true;
    for (const auto& edge : path.edges) {
      double s = edge.startAngle * std::numbers::pi / 180,
             t = edge.endAngle * std::numbers::pi / 180;
      switch (edge.kind) {
        case HatchEdge::Kind::Line:
          // The first edge starts the sub-path; later line edges connect from wherever the
          // previous edge ended.
          if (first)
            cairo_move_to(cr_, edge.start.x, edge.start.y);
          else
            cairo_line_to(cr_, edge.start.x, edge.start.y);
          cairo_line_to(cr_, edge.end.x, edge.end.y);
          break;
        case HatchEdge::Kind::Arc:
        case HatchEdge::Kind::Ellipse: {
          double major = edge.kind == HatchEdge::Kind::Arc
                             ? edge.radius
                             : std::hypot(edge.majorAxis.x, edge.majorAxis.y);
          double ratio = edge.kind == HatchEdge::Kind::Arc ? 1 : edge.ratio;
          double angle = edge.kind == HatchEdge::Kind::Arc
                             ? 0
                             : std::atan2(edge.majorAxis.y, edge.majorAxis.x);
          if (major <= 0) break;
          // Arcs and ellipses are drawn as a unit circle in a scaled, rotated frame; the path
          // keeps its shape after the restore.
          cairo_save(cr_);
          cairo_translate(cr_, edge.center.x, edge.center.y);
          cairo_rotate(cr_, angle);
          cairo_scale(cr_, major, major * ratio);
          if (edge.counterClockwise) {
            while (t <= s) t += kTwoPi;
            cairo_arc(cr_, 0, 0, 1, s, t);
          } else {
            // Clockwise edges store their angles mirrored.
            double a0 = -s, a1 = -t;
            while (a1 >= a0) a1 -= kTwoPi;
            cairo_arc_negative(cr_, 0, 0, 1, a0, a1);
          }
          cairo_restore(cr_);
          break;
        }
        case HatchEdge::Kind::Spline:
          // Spline edges are drawn as the straight polygon through their control points.
          for (size_t i = 0; i < edge.controlPoints.size(); ++i) {
            const Vec3& p = edge.controlPoints[i];
            if (first && i == 0)
              cairo_move_to(cr_, p.x, p.y);
            else
              cairo_line_to(cr_, p.x, p.y);
          }
          break;
      }
      first = false;
    }
    cairo_close_path(cr_);
  }

  void shape(const Entity& e, const Hatch& h, const Inherited& in, int) {
    if (h.paths.empty() || !pen(e, in, in.toWorld)) return;
    flush();
    inSpace(in.toWorld, [&] {
      for (const auto& path : h.paths) {
        cairo_new_sub_path(cr_);
        hatchPath(path, h.elevation);
      }
    });
    // Even-odd filling makes boundaries nested inside others cut holes.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    if (h.solidFill) {
      cairo_fill(cr_);
      return;
    }
    // Pattern hatches: the pattern's own lines are not kept by the model, so the area is shown
    // with diagonal lines 2 mm apart on paper, which reads as a hatch at any scale.
    cairo_save(cr_);
    // Clipping uses up the path, so the diagonals below start from an empty one.
    cairo_clip(cr_);
    double x0, y0, x1, y1;
    // Outside inSpace user space is paper millimetres, so the clip's extents and the 2 mm spacing
    // are on paper.
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_set_line_width(cr_, kThinnestLineMm);
    cairo_set_dash(cr_, nullptr, 0, 0);
    // Lines run at 45 degrees, each rising the box's height over the same width; starting one box
    // height left of the box lets the first lines cover its lower right part.
    for (double c = x0 - (y1 - y0); c < x1; c += 2.0) {
      cairo_move_to(cr_, c, y0);
      cairo_line_to(cr_, c + (y1 - y0), y1);
    }
    cairo_stroke(cr_);
    // The restore removes the clip and brings back the pen's width and dash, so the applied pen
    // stays valid.
    cairo_restore(cr_);
  }

  void shape(const Entity& e, const Point& p, const Inherited& in, int) {
    if (!pen(e, in, in.toWorld)) return;
    flush();
    // The position is mapped straight to paper, so the dot keeps the same size on paper at every
    // drawing scale.
    Vec3 q = in.toWorld.then(s_.toPaper).apply(p.position);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, q.x, q.y, kThinnestLineMm, 0, kTwoPi);
    cairo_fill(cr_);
  }

  // Entities of unknown kind draw nothing.
  void shape(const Entity&, const Unknown&, const Inherited&, int) {}

  cairo_t* cr_;
  const Drawing& d_;
  const RenderSettings& s_;
  // Empty until the first pen and after forgetPen(), so the next use() always applies its state
  // then.
  std::optional<PenState> applied_;
  // True while the gathered path holds segments not yet stroked.
  bool pending_ = false;
  int defaultLineweight_ = 25;
  double globalLinetypeScale_ = 1;
};

}  // namespace

void renderEntities(cairo_t* cr, const Drawing& drawing, const std::vector<const Entity*>& entities,
                    const RenderSettings& settings) {
  cairo_save(cr);
  // The clip is in paper millimetres and is only set when the rectangle is valid.
  if (settings.clipOnPaper.valid()) {
    const Box3& c = settings.clipOnPaper;
    cairo_rectangle(cr, c.min.x, c.min.y, c.max.x - c.min.x, c.max.y - c.min.y);
    cairo_clip(cr);
  }
  Painter painter(cr, drawing, settings);
  for (const Entity* e : entities) painter.top(*e);
  // The Painter does not flush on its own, so without this the last gathered strokes would never
  // be painted.
  painter.flush();
  // The restore also drops the clip and the Painter's line caps, joins, dashes and fill rule.
  cairo_restore(cr);
}

}  // namespace vel::host
