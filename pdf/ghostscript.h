// PostScript to PDF through Ghostscript's pdfwrite device, run inside this process through the
// library interface: starting a Ghostscript process costs more than the conversion of a frame.
#pragma once

#include <filesystem>
#include <string>

namespace vel::pdf {

struct GhostscriptRun {
  bool converted = false;  // the interpreter finished the file without an error
  std::string messages;    // what it printed (warnings, the PostScript error and its stacks)
  int writeError = 0;      // the system's error number when `output` could not be written whole
};

// Converts `input` into a PDF written at `output` (an existing file, overwritten), with -dSAFER
// (the document is handed over as text and the interpreter writes only in a spool folder of its
// own), every font embedded as a subset with its Unicode map, the page size the file sets, and no
// automatic page rotation: a plotted sheet keeps the orientation it was drawn in. `pdfSettings`
// is empty or a pdfwrite preset ("/printer", ...). One interpreter serves every conversion of the
// process, one at a time. Its spool folder is made in $TMP (else $TMPDIR, else /tmp), the run's
// temporary folder. A PDF the interpreter could not write whole (its file cut short by a full
// disk) is not converted. Failure 462 when the interpreter cannot be started.
GhostscriptRun runPdfWrite(const std::filesystem::path& input, const std::filesystem::path& output,
                           const std::string& pdfSettings);

}  // namespace vel::pdf
