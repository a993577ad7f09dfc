// Where the host gets drawings from files and writes them back. The DXF folder registers its
// reader and writer here (from a static initializer in its own source, so that velhost links
// and runs with or without it):
//
//   namespace { const bool registered = [] {
//     vel::host::setDrawingLoader(&readDxfFile);
//     vel::host::setDrawingSaver(&writeDxfFile);
//     return true; }(); }
//
// A loader receives an existing, readable path (the host checks that first and fails with
// herr::kFileNotFoundHost otherwise). It throws vel::Failure(herr::kNotADrawing, description
// naming the file and what is wrong) for a file that is not a drawing it can read, and never
// returns a half-read drawing. A saver writes atomically (a temporary file renamed over the
// target) and throws vel::Failure naming the file when it cannot.
#pragma once

#include <functional>
#include <string>

#include "host/model/drawing.h"

namespace vel::host {

using DrawingLoader = std::function<Drawing(const std::string& utf8Path)>;
using DrawingSaver = std::function<void(const Drawing& drawing, const std::string& utf8Path)>;

// Each returns the hook it replaces, so that a test can put it back.
VEL_API DrawingLoader setDrawingLoader(DrawingLoader loader);
VEL_API DrawingSaver setDrawingSaver(DrawingSaver saver);

// Used by Documents.Open and Document.Save/SaveAs. With no loader registered, a file that looks
// like a DXF fails with herr::kNotAvailable and anything else with herr::kNotADrawing; with no
// saver, saving fails with herr::kNotAvailable.
Drawing loadDrawing(const std::string& utf8Path);
void saveDrawing(const Drawing& drawing, const std::string& utf8Path);

}  // namespace vel::host
