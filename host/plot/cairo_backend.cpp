#include "host/plot/cairo_backend.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

cairo_matrix_t toCairo(const Affine& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
  return c;
}

// One cairo face per FreeType face, kept for the process like the faces themselves.
cairo_font_face_t* cairoFace(void* ftFace) {
  static std::mutex mutex;
  static std::map<void*, cairo_font_face_t*> faces;
  std::lock_guard lock(mutex);
  auto& f = faces[ftFace];
  if (!f) f = cairo_ft_font_face_create_for_ft_face(static_cast<FT_Face>(ftFace), 0);
  return f;
}

// The font engine scales glyphs to at most 65535 device units to the em; beyond that it fails,
// and the context with it. Half of that is far beyond any sheet.
constexpr double kMaxEmDeviceUnits = 32768;
// Segments of an arc drawn under a map that flattens it to a line.
constexpr int kFlatArcSegments = 64;

bool invertible(const cairo_matrix_t& m) {
  double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && det != 0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// The larger of the lengths a unit step along x or along y of the matrix becomes.
double largestScale(const cairo_matrix_t& m) {
  return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

// Dashes cairo accepts: none negative or not finite, not all zero; others draw solid.
bool validDashes(const std::vector<double>& dashes) {
  bool someLength = false;
  for (double d : dashes) {
    if (!std::isfinite(d) || d < 0) return false;
    someLength = someLength || d > 0;
  }
  return someLength;
}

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

}  // namespace

CairoBackend::CairoBackend(cairo_t* cr, double unitsPerMm, double paperHeightMm)
    : cr_(cr), unitsPerMm_(unitsPerMm) {
  cairo_scale(cr_, unitsPerMm, unitsPerMm);
  cairo_translate(cr_, 0, paperHeightMm);
  cairo_scale(cr_, 1, -1);
}

void CairoBackend::paintPaperWhite() {
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoBackend::beginPlot(const Box3& clipOnPaper) {
  cairo_save(cr_);
  if (clipOnPaper.valid()) {
    const Box3& c = clipOnPaper;
    cairo_rectangle(cr_, c.min.x, c.min.y, c.max.x - c.min.x, c.max.y - c.min.y);
    cairo_clip(cr_);
  }
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  applied_.reset();
}

void CairoBackend::endPlot() {
  flush();
  cairo_restore(cr_);
  applied_.reset();
}

void CairoBackend::setPen(const PaperPen& pen) {
  if (applied_ && *applied_ == pen) return;
  flush();
  cairo_set_source_rgb(cr_, ((pen.rgb >> 16) & 0xFF) / 255.0, ((pen.rgb >> 8) & 0xFF) / 255.0,
                       (pen.rgb & 0xFF) / 255.0);
  cairo_set_line_width(cr_, std::isfinite(pen.widthMm) ? std::max(pen.widthMm, 0.0) : 0.0);
  if (!validDashes(pen.dashMm))
    cairo_set_dash(cr_, nullptr, 0, 0);
  else
    cairo_set_dash(cr_, pen.dashMm.data(), static_cast<int>(pen.dashMm.size()), 0);
  applied_ = pen;
}

void CairoBackend::flush() {
  if (!pending_) return;
  cairo_stroke(cr_);
  pending_ = false;
}

void CairoBackend::append(const PaperPath& path) {
  for (const PaperPath::Element& e : path.elements()) {
    switch (e.verb) {
      case PaperPath::Verb::MoveTo:
        cairo_move_to(cr_, e.point.x, e.point.y);
        break;
      case PaperPath::Verb::LineTo:
        cairo_line_to(cr_, e.point.x, e.point.y);
        break;
      case PaperPath::Verb::ArcTo: {
        // The arc is built in its own plane, so that cairo flattens it as finely as its size on
        // the surface asks.
        const PathArc& a = path.arc(e);
        cairo_matrix_t m = toCairo(a.toPaper);
        if (!invertible(m)) {
          // A block scaled to nothing in one direction: the arc lies on a line, and cairo takes
          // no map that cannot be undone.
          for (int k = 0; k <= kFlatArcSegments; ++k) {
            double t = a.start + (a.end - a.start) * k / kFlatArcSegments;
            double x = a.center.x + a.radius * std::cos(t), y = a.center.y + a.radius * std::sin(t);
            cairo_matrix_transform_point(&m, &x, &y);
            if (!std::isfinite(x) || !std::isfinite(y)) break;
            if (k == 0 && !cairo_has_current_point(cr_))
              cairo_move_to(cr_, x, y);
            else
              cairo_line_to(cr_, x, y);
          }
          break;
        }
        cairo_save(cr_);
        cairo_transform(cr_, &m);
        if (a.clockwise)
          cairo_arc_negative(cr_, a.center.x, a.center.y, a.radius, a.start, a.end);
        else
          cairo_arc(cr_, a.center.x, a.center.y, a.radius, a.start, a.end);
        cairo_restore(cr_);
        break;
      }
      case PaperPath::Verb::Close:
        cairo_close_path(cr_);
        break;
      case PaperPath::Verb::NewSubPath:
        cairo_new_sub_path(cr_);
        break;
    }
  }
}

void CairoBackend::strokePath(const PaperPath& path) {
  append(path);
  pending_ = true;
}

void CairoBackend::strokeBand(const PaperPath& path, double widthMm) {
  flush();
  append(path);
  cairo_save(cr_);
  cairo_set_line_width(cr_, widthMm);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoBackend::fillPath(const PaperPath& path, const Fill& fill) {
  flush();
  append(path);
  cairo_set_fill_rule(
      cr_, fill.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  switch (fill.style) {
    case Fill::Style::Solid:
      cairo_fill(cr_);
      return;
    case Fill::Style::SolidOutlined:
      // The outline joins the gathered strokes, undashed; the next pen sets everything again.
      cairo_fill_preserve(cr_);
      cairo_set_dash(cr_, nullptr, 0, 0);
      applied_.reset();
      pending_ = true;
      return;
    case Fill::Style::LinearGradient: {
      cairo_pattern_t* shade = cairo_pattern_create_linear(
          fill.gradientStart.x, fill.gradientStart.y, fill.gradientEnd.x, fill.gradientEnd.y);
      for (auto [offset, rgb] : {std::pair{0.0, fill.gradientFromRgb}, {1.0, fill.gradientToRgb}})
        cairo_pattern_add_color_stop_rgb(shade, offset, ((rgb >> 16) & 0xFF) / 255.0,
                                         ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
      // The pen's colour comes back with the saved state.
      cairo_save(cr_);
      cairo_set_source(cr_, shade);
      cairo_fill(cr_);
      cairo_restore(cr_);
      cairo_pattern_destroy(shade);
      return;
    }
  }
}

void CairoBackend::drawGlyphs(const PaperGlyphs& run) {
  cairo_matrix_t m = toCairo(run.toPaper);
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr_, &toDevice);
  cairo_matrix_multiply(&toDevice, &m, &toDevice);
  // A text without width or height shows nothing.
  if (!invertible(toDevice)) return;
  double capHeight = largestScale(toDevice);  // glyph space is in cap heights
  double em = 0;                              // each glyph carries its own size in glyph space
  for (const PlacedGlyph& g : run.glyphs)
    if (g.face) em = std::max(em, g.em);
  if (capHeight * em > kMaxEmDeviceUnits)
    throw Failure(acad::herr::kInvalidInput,
                  fromUtf8("文字在图纸上高约 " +
                           std::to_string(std::llround(std::min(capHeight / unitsPerMm_, 1e15))) +
                           " 毫米，超出字体能绘制的大小"));
  // Glyphs leave the gathered path alone, and setPen flushed it unless it has this colour, so
  // painting them before it changes nothing on the sheet.
  cairo_save(cr_);
  cairo_transform(cr_, &m);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, opts);
  cairo_font_options_destroy(opts);
  size_t i = 0, to = run.glyphs.size();
  while (i < to) {
    // Glyphs of one face at one size go out together; a character no font has shows nothing.
    const PlacedGlyph& first = run.glyphs[i];
    size_t j = i;
    std::vector<cairo_glyph_t> gl;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    for (; j < to && run.glyphs[j].face == first.face && run.glyphs[j].em == first.em; ++j) {
      const PlacedGlyph& g = run.glyphs[j];
      gl.push_back({g.index, g.x, g.y});
      size_t before = utf8.size();
      appendUtf8(utf8, g.codePoint);
      clusters.push_back({static_cast<int>(utf8.size() - before), 1});
    }
    i = j;
    if (!first.face) continue;
    cairo_set_font_face(cr_, cairoFace(first.face));
    cairo_matrix_t fm;
    cairo_matrix_init(&fm, first.em, 0, 0, -first.em, 0, 0);  // glyph outlines point down in cairo
    cairo_set_font_matrix(cr_, &fm);
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), gl.data(),
                           static_cast<int>(gl.size()), clusters.data(),
                           static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
  }
  cairo_restore(cr_);
}

}  // namespace vel::host
