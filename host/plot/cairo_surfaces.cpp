#include "host/plot/cairo_surfaces.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "host/plot/cairo_backend.h"
#include "host/plot/png_file.h"
#include "host/plot/postscript_fonts.h"
#include "vel/host.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMaxPixels = 30000;  // per side of a raster plot

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Failure writeFailure(const fs::path& path, cairo_status_t status) {
  // cairo keeps no reason for a failed write, but the system's is still there: a full disk is
  // told as such.
  int e = errno;
  if (status == CAIRO_STATUS_WRITE_ERROR && (e == ENOSPC || e == EFBIG || e == EDQUOT))
    return fileWriteFailure(path, e);
  return Failure(err::kPathFileAccess, fromUtf8("无法写入打印文件 " + path.string() + "：" +
                                                cairo_status_to_string(status)));
}

void checkSurface(cairo_surface_t* surface, const fs::path& path) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    throw writeFailure(path, cairo_surface_status(surface));
}

// cairo hands a PostScript page over in thousands of small pieces. Gathered in memory, they are
// finished there (font names, page size) and reach the disk in one write, not in many small
// writes followed by a read and a rewrite of the whole file.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A plot file cut short (a full disk) must not pass for a plot.
void writePostScriptPlot(std::ofstream& file, const fs::path& path, const std::string& text) {
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) throw writeFailure(path, CAIRO_STATUS_WRITE_ERROR);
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
  std::string postscriptText;
  std::ofstream postscriptFile;
  if (postscript) {
    // Opened before drawing, so that a plot file that cannot be written fails at once.
    postscriptFile.open(path, std::ios::binary | std::ios::trunc);
    if (!postscriptFile) throw writeFailure(path, CAIRO_STATUS_WRITE_ERROR);
  }
  SurfacePtr surface(postscript
                         ? cairo_ps_surface_create_for_stream(appendTo, &postscriptText, w, h)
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
  if (postscript)
    writePostScriptPlot(postscriptFile, path,
                        finishPostScriptPlot(std::move(postscriptText), w, h));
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
