#include "host/plot/cairo_surfaces.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cmath>
#include <memory>

#include "host/plot/cairo_backend.h"
#include "host/plot/png_file.h"
#include "host/plot/postscript_fonts.h"
#include "vel/host.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMaxPixels = 30000;  // per side of a raster plot

void checkSurface(cairo_surface_t* surface, const fs::path& path) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    throw Failure(err::kPathFileAccess,
                  fromUtf8("无法写入打印文件 " + path.string() + "：" +
                           cairo_status_to_string(cairo_surface_status(surface))));
}

}  // namespace

void writeVectorPlot(const fs::path& path, VectorFormat format, double widthMm, double heightMm,
                     int copies, const PageDrawing& draw) {
  bool postscript = format == VectorFormat::PostScript;
  double w = widthMm * kPointsPerMm, h = heightMm * kPointsPerMm;
  cairo_surface_t* surface = postscript ? cairo_ps_surface_create(path.c_str(), w, h)
                                        : cairo_pdf_surface_create(path.c_str(), w, h);
  checkSurface(surface, path);
  if (!postscript) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Velora");
  cairo_t* cr = cairo_create(surface);
  for (int c = 0; c < copies; ++c) {
    cairo_save(cr);
    CairoBackend backend(cr, kPointsPerMm, heightMm);
    draw(backend);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  checkSurface(surface, path);
  cairo_surface_destroy(surface);
  if (postscript) finishPostScriptPlot(path, w, h);
}

void writeRasterPlot(const fs::path& path, double widthMm, double heightMm, double dpi,
                     const PageDrawing& draw) {
  double pxPerMm = dpi / 25.4;
  double w = std::ceil(widthMm * pxPerMm), h = std::ceil(heightMm * pxPerMm);
  if (w > kMaxPixels || h > kMaxPixels)
    throw Failure(acad::herr::kInvalidInput, u"图纸在此分辨率下过大，无法生成图像");
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
  checkSurface(surface, path);
  cairo_t* cr = cairo_create(surface);
  CairoBackend backend(cr, pxPerMm, heightMm);
  backend.paintPaperWhite();
  draw(backend);
  cairo_destroy(cr);
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> owned(surface,
                                                                     cairo_surface_destroy);
  writePlotPng(surface, path);
}

}  // namespace vel::host
