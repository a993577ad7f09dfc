// The plot files cairo writes: vector pages (PDF, PostScript) and raster images (PNG), each page
// drawn on a CairoBackend in paper millimetres.
#pragma once

#include <filesystem>
#include <functional>

#include "host/plot/render_backend.h"

namespace vel::host {

// Draws one page; the backend's coordinates are paper millimetres, y up.
using PageDrawing = std::function<void(RenderBackend&)>;

enum class VectorFormat { Pdf, PostScript };

// `copies` pages alike. A vel::Failure naming the file when it cannot be written.
void writeVectorPlot(const std::filesystem::path& path, VectorFormat format, double widthMm,
                     double heightMm, int copies, const PageDrawing& draw);

// One page on white paper at `dpi`. A vel::Failure when the image would be too large or the file
// cannot be written.
void writeRasterPlot(const std::filesystem::path& path, double widthMm, double heightMm, double dpi,
                     const PageDrawing& draw);

}  // namespace vel::host
