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

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void checkSurface(cairo_surface_t* surface, const fs::path& path) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    throw Failure(err::kPathFileAccess,
                  fromUtf8("无法写入打印文件 " + path.string() + "：" +
                           cairo_status_to_string(cairo_surface_status(surface))));
}

// A context that failed paints nothing from its failure on: that sheet is not what was asked for,
// so it is not passed off as a plot.
void checkPainting(cairo_t* cr, const fs::path& path) {
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    throw Failure(err::kPathFileAccess, fromUtf8("绘制打印文件 " + path.string() + " 时出错：" +
                                                 cairo_status_to_string(cairo_status(cr))));
}

}  // namespace

void writeVectorPlot(const fs::path& path, VectorFormat format, double widthMm, double heightMm,
                     int copies, const PageDrawing& draw) {
  bool postscript = format == VectorFormat::PostScript;
  double w = widthMm * kPointsPerMm, h = heightMm * kPointsPerMm;
  SurfacePtr surface(postscript ? cairo_ps_surface_create(path.c_str(), w, h)
                                : cairo_pdf_surface_create(path.c_str(), w, h),
                     cairo_surface_destroy);
  checkSurface(surface.get(), path);
  if (!postscript)
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Velora");
  {
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    for (int c = 0; c < copies; ++c) {
      cairo_save(cr.get());
      CairoBackend backend(cr.get(), kPointsPerMm, heightMm);
      draw(backend);
      cairo_restore(cr.get());
      cairo_show_page(cr.get());
      checkPainting(cr.get(), path);
    }
  }
  cairo_surface_finish(surface.get());
  checkSurface(surface.get(), path);
  surface.reset();
  if (postscript) finishPostScriptPlot(path, w, h);
}

void writeRasterPlot(const fs::path& path, double widthMm, double heightMm, double dpi,
                     const PageDrawing& draw) {
  double pxPerMm = dpi / 25.4;
  double w = std::ceil(widthMm * pxPerMm), h = std::ceil(heightMm * pxPerMm);
  if (w > kMaxPixels || h > kMaxPixels)
    throw Failure(acad::herr::kInvalidInput, u"图纸在此分辨率下过大，无法生成图像");
  SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)),
      cairo_surface_destroy);
  checkSurface(surface.get(), path);
  {
    ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    CairoBackend backend(cr.get(), pxPerMm, heightMm);
    backend.paintPaperWhite();
    draw(backend);
    checkPainting(cr.get(), path);
  }
  writePlotPng(surface.get(), path);
}

}  // namespace vel::host
