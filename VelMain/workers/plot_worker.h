// One worker process of `velora plot -j N`. Its parent hands it its job on stdin (what to plot
// with and its share of the drawings, worker_contract.h) and reads its answers on its stdout:
// progress while a drawing is plotted and a done record when it is over. Everything else the
// process writes to either stream, the kernel's message boxes included, is gathered per drawing
// into that drawing's texts, so the parent can print it in the drawing order of a serial run.
#pragma once

#include "VelMain/plot/plot_drawings.h"

namespace vel::app {

// Plots the job stdin holds; 0 after the last drawing or a Ctrl-C, 1 when stdin is not a job or
// its schemes cannot be read.
int runPlotWorker(Session& session);

}  // namespace vel::app
