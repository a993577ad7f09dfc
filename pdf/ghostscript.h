// PostScript to PDF through Ghostscript's pdfwrite device, run inside this process through the
// library interface: starting a Ghostscript process costs more than the conversion of a frame.
#pragma once

#include <filesystem>
#include <string>

namespace vel::pdf {

struct GhostscriptRun {
  bool converted = false;  // the interpreter finished the file without an error
  std::string messages;    // what it printed (warnings, the PostScript error and its stacks)
};

// Converts `input` into a PDF written at `output`, with -dSAFER (the file may read only what it
// is given and write only the output), every font embedded as a subset with its Unicode map, the
// page size the file sets, and no automatic page rotation: a plotted sheet keeps the orientation
// it was drawn in. `pdfSettings` is empty or a pdfwrite preset ("/printer", ...). Paths are
// absolute. One conversion at a time per process: the interpreter allows one instance.
// Failure 462 when the interpreter cannot be started.
GhostscriptRun runPdfWrite(const std::filesystem::path& input, const std::filesystem::path& output,
                           const std::string& pdfSettings);

}  // namespace vel::pdf
