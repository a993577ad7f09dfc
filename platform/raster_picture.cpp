/*
 * Draws into an in-memory RGB image with cairo: boxes combined with the pixels beneath through a
 * draw mode, and text in one font at a fixed size. Colours enter as 0x00BBGGRR and are swapped to
 * the surface's 0x00RRGGBB on the way in and out. FillBox edits pixel memory directly while Print
 * goes through cairo, so the surface is flushed before direct access and marked dirty after it.
 * Each Print continues from the position the previous one left.
 */
#include "vel/platform/raster_picture.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vel/platform/text.h"

namespace vel {
namespace {

constexpr double kFontPixels = 12;

// One face for every picture, kept for the process: fontconfig resolves the name once.
cairo_font_face_t* pictureFontFace() {
  // Built on first use in a thread-safe static initialiser and shared by every picture.
  static cairo_font_face_t* face = [] {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei"));
    cairo_font_face_t* f = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    return f;
  }();
  return face;
}

// The surface keeps pixels as 0x00RRGGBB; colours come as 0x00BBGGRR. The swap is its own inverse.
std::uint32_t swapRedBlue(std::uint32_t c) {
  // 0x123456 becomes 0x563412: the outer bytes trade places and green stays.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::vector<std::string> utf8Lines(const Text& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(u'\n', start);
    std::size_t stop = end == Text::npos ? text.size() : end;
    std::size_t length = stop - start;
    // A CR before the LF is dropped, so CR LF and LF texts give the same lines; a text ending in
    // LF gives a final empty line.
    if (length > 0 && text[stop - 1] == u'\r') --length;
    lines.push_back(toUtf8(std::u16string_view(text).substr(start, length)));
    if (end == Text::npos) return lines;
    start = end + 1;
  }
}

// A coordinate as a pixel edge within [0, limit]; what lies outside is clipped away anyway.
int pixelEdge(Single v, int limit) {
  // Non-finite coordinates are refused with kInvalidCall; finite ones are clamped, then rounded:
  // 2.5 gives 3, -4 gives 0, and 900 on a width of 640 gives 640.
  if (!std::isfinite(v)) throw Failure(err::kInvalidCall);
  return static_cast<int>(std::lround(std::clamp(static_cast<double>(v), 0.0, double(limit))));
}

}  // namespace

RasterPicture::RasterPicture(int width, int height, int border)
    : width_(width), height_(height), border_(border) {
  if (width < 1 || height < 1 || border < 0) throw Failure(err::kInvalidCall);
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
    throw Failure(err::kOutOfMemory);
  cr_.reset(cairo_create(surface_.get()));
  cairo_set_font_face(cr_.get(), pictureFontFace());
  cairo_set_font_size(cr_.get(), kFontPixels);
  // Whole-pixel advances keep TextWidth a whole number of pixels, as the kernel's centring expects;
  // grey antialiasing (not subpixel) keeps every text pixel a blend of two colours, which the
  // inverting modes then invert cleanly.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr_.get(), options);
  cairo_font_options_destroy(options);
  // Clears the whole surface to the initial back colour.
  SetBackColor(backColor_);
}

void RasterPicture::SetForeColor(Long colour) {
  colourValue(colour);
  foreColor_ = colour;
}

void RasterPicture::SetBackColor(Long colour) {
  const Long value = colourValue(colour);
  backColor_ = colour;
  const Integer mode = drawMode_;
  // The clear runs in kCopyPen mode whatever the current mode, which is put back afterwards.
  drawMode_ = draw_mode::kCopyPen;
  FillBox(0, 0, ScaleWidth(), ScaleHeight(), value);
  drawMode_ = mode;
}

void RasterPicture::SetDrawMode(Integer mode) {
  if (mode < draw_mode::kBlack || mode > draw_mode::kWhite) throw Failure(err::kInvalidCall);
  drawMode_ = mode;
}

double RasterPicture::lineHeight() const {
  cairo_font_extents_t e;
  cairo_font_extents(cr_.get(), &e);
  return std::ceil(e.ascent + e.descent);
}

Single RasterPicture::TextWidth(const Text& text) {
  double widest = 0;
  for (const std::string& line : utf8Lines(text)) {
    cairo_text_extents_t e;
    cairo_text_extents(cr_.get(), line.c_str(), &e);
    widest = std::max(widest, e.x_advance);
  }
  return static_cast<Single>(std::ceil(widest));
}

Single RasterPicture::TextHeight(const Text& text) {
  return static_cast<Single>(lineHeight() * static_cast<double>(utf8Lines(text).size()));
}

void RasterPicture::FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) {
  const std::uint32_t pen = swapRedBlue(static_cast<std::uint32_t>(colourValue(colour)));
  int left = pixelEdge(x1, width_), right = pixelEdge(x2, width_);
  int top = pixelEdge(y1, height_), bottom = pixelEdge(y2, height_);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // After swapping, a box with no width or height draws nothing: FillBox(5, 0, 5, 10, c) changes
  // no pixel.
  if (left == right || top == bottom) return;

  cairo_surface_t* s = surface_.get();
  // Flushing first lets pending cairo drawing reach memory before the pixels are read; marking
  // them dirty afterwards tells cairo they changed outside it.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = left; x < right; ++x)
      row[x] = static_cast<std::uint32_t>(combineByDrawMode(drawMode_, static_cast<Long>(pen),
                                                            static_cast<Long>(row[x] & 0xFFFFFF)));
  }
  cairo_surface_mark_dirty_rectangle(s, left, top, right - left, bottom - top);
}

void RasterPicture::Print(const Text& text) {
  const std::uint32_t ink = static_cast<std::uint32_t>(colourValue(foreColor_));
  cairo_t* cr = cr_.get();
  // cairo takes red, green and blue as fractions; the colour is still 0x00BBGGRR here, so the
  // lowest byte is red.
  cairo_set_source_rgb(cr, (ink & 0xFF) / 255.0, ((ink >> 8) & 0xFF) / 255.0,
                       ((ink >> 16) & 0xFF) / 255.0);
  cairo_font_extents_t e;
  cairo_font_extents(cr, &e);
  const double step = lineHeight();
  double x = currentX_, y = currentY_;
  for (const std::string& line : utf8Lines(text)) {
    // Text is placed by its baseline, so the ascent is added to put the top of the line at y.
    cairo_move_to(cr, x, y + e.ascent);
    cairo_show_text(cr, line.c_str());
    // Later lines start at the left edge; one line printed at y 0 leaves the position at x 0, y
    // one line height.
    x = 0;
    y += step;
  }
  cairo_new_path(cr);
  currentX_ = 0;
  currentY_ = static_cast<Single>(y);
}

Long RasterPicture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw Failure(err::kInvalidCall);
  cairo_surface_t* s = surface_.get();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const auto* row = reinterpret_cast<const std::uint32_t*>(
      data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
  return static_cast<Long>(swapRedBlue(row[x] & 0xFFFFFF));
}

void RasterPicture::writePng(const std::filesystem::path& path) const {
  cairo_surface_flush(surface_.get());
  cairo_status_t status = cairo_surface_write_to_png(surface_.get(), path.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw Failure(err::kPathFileAccess, fromUtf8("无法写入图像文件 " + path.string() + "：" +
                                                 cairo_status_to_string(status)));
}

}  // namespace vel
