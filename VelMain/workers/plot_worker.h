// One worker process of `velora plot -j N`. Its parent hands it the drawings on stdin as records
// ("run": the run's drawing count; "drawing": position, path, sub-folder) and reads records on
// its stdout: "progress" (position, per mille of the drawing done) while a drawing is plotted and
// "done" (position, status, frames, outputs, the drawing's standard output and error text) when
// it is over. Everything else the process writes to either stream, the kernel's message boxes
// included, is gathered per drawing into that drawing's texts, so the parent can print it in the
// drawing order of a serial run.
#pragma once

#include "VelMain/plot/plot_drawings.h"

namespace vel::app {

// Plots what stdin lists; 0 after the last drawing or a Ctrl-C, 1 when stdin is not a list.
int runPlotWorker(Session& session, PlotSetup& setup);

}  // namespace vel::app
