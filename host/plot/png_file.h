// Writes a raster plot as PNG. cairo's own writer compresses at zlib's default level, which makes
// encoding cost twice the drawing of a 200 dpi A3 sheet; plots are mostly white paper, which the
// fastest level already packs well.
#pragma once

#include <cairo.h>

#include <filesystem>

namespace vel::host {

// An RGB24 image surface to an 8-bit RGB PNG file; a vel::Failure naming the file when it cannot
// be written.
void writePlotPng(cairo_surface_t* image, const std::filesystem::path& path);

}  // namespace vel::host
