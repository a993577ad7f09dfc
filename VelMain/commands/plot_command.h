// `velora plot`: the batch plot of every frame of each drawing, with progress on the terminal and
// Ctrl-C to stop after the current frame.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "VelMain/command_registry.h"
#include "VelMain/session.h"

namespace vel::app {

// Paths and texts as given on the command line: in the terminal's code page, the ANSI one.
struct PlotJob {
  std::string schemeFile;  // empty: the default scheme file
  std::string outputFolder = "out";
  int pdfMode = 0;  // 0 a PDF per frame, 1 per drawing, 2 per run of an attribute value
  std::string nameRule = "<Att:DWGNO>";
  std::string arrange = "0;0;3";
  bool toFile = false;
  bool autoRotate = false;
  bool rotate180 = false;
  bool overwrite = false;
  std::string pdfPrinter = "Adobe PDF";
  std::vector<std::string> drawings;  // files, folders or wildcard patterns
  bool recursive = false;             // folders and patterns reach the tree below them
  bool showProgress = true;  // bars on `err` (only drawn when it is a terminal in the program)
  int workers = 1;           // -j: worker processes; 0 one per core
  std::string shard;         // "I/N": only shard I of N; empty: every drawing
  std::string reportFile;    // JSON report of each drawing's outcome; empty: none
  bool noWait = false;       // another run holds the output folder: fail instead of waiting
  bool worker = false;       // run as one of a -j run's workers (plot_worker.h)
  std::string workerProgram = "/proc/self/exe";  // what -j starts as its workers
};

// Returns 0 when every drawing was plotted to its end, 1 otherwise (a drawing that did not open,
// one in which no frame of a scheme in use was found, a failure the kernel reported, or a
// cancel), and 1 for a bad --shard or -j or a report that could not be written. With -j the
// drawings whose outputs could meet (worker_plan.h) share a worker, so every output is the one
// a run in one process makes.
int runPlot(Session& session, const PlotJob& job, std::ostream& out, std::ostream& err);

// Draws the bars only when stderr is a terminal.
CommandRegistration plotCommand();

}  // namespace vel::app
