// Opening a drawing (DWG or DXF) for a command, with the reason when it does not open: no such
// file, a folder, not a regular file, empty, not a drawing (what its first bytes look like), a
// binary DXF file, or what the host's reader refused (a DXF cut short, with the line; a DWG of a
// release it does not read).
#pragma once

#include <string>

#include "VelMain/session.h"

namespace vel::app {

// Why the file at `path` (in the terminal's code page) cannot be a drawing, from what the file
// system says and its first bytes; empty when it may be one. Never waits on a FIFO or a device.
std::string drawingFileProblem(const std::string& path);

// Whether the file at `path` starts as a DWG file does; false when it cannot be read.
bool holdsDwg(const std::string& path);

// Opens `path` through the host. False, with the reason in `reason`, when it does not open.
bool openDrawing(Session& session, const std::string& path, core::DocRef& doc, std::string& reason);

}  // namespace vel::app
