// Which worker process plots which drawings in `velora plot -j N`. Workers must never write the
// same file, and what one file ends up holding must not depend on their timing: so drawings whose
// outputs can meet go to one worker, in the order given, as a serial run would plot them.
//   - Outputs (PDFs, plot files, a device's numbered files) are named after the drawing's file
//     name, so drawings of one name, in whatever folder, share a worker.
//   - In PDF mode 2 a PDF is named after a frame attribute's value, which any drawing can share
//     and only opening it tells: that mode keeps every drawing in one worker, a serial run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vel::app {

// The drawings' positions (into `paths`) for each worker, each list in ascending order; no more
// lists than `workers`, none empty, every position in exactly one. Groups are dealt biggest first
// to the worker with the fewest drawings, so the workers' shares stay even.
std::vector<std::vector<std::size_t>> planWorkers(const std::vector<std::string>& paths,
                                                  int pdfMode, int workers);

}  // namespace vel::app
