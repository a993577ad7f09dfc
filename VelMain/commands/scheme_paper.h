// A scheme's device and paper checked with the host, and the paper's size and shown name taken
// from it: a scheme that says what to plot on must be one that can be plotted.
#pragma once

#include <string>

#include "VelMain/session.h"

namespace vel::app {

// Whether the host knows a plot device of that name (letter case ignored).
bool isPlotDevice(Session& session, const Text& device);

// Empty when the scheme's device (PrinterName) is one of the host's and its paper
// (PaperCanonicalName) one of that device's: PaperWidth and PaperHeight are then the paper's
// size as the host reports it, and PaperLocaleName its shown name unless the user gave one.
// Otherwise, in a sentence, why the scheme cannot be plotted; the scheme is then as it was.
std::string fillPaperFromDevice(Session& session, PlotScheme& scheme, bool localeNameGiven);

}  // namespace vel::app
