#include "pdf/distiller.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>

#include "pdf/font_names.h"
#include "pdf/ghostscript.h"
#include "pdf/job_options.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/text.h"

namespace vel::pdf {
namespace {

std::filesystem::path absolutePath(const Text& name) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(pathFromText(name), ec);
  if (ec) throw Failure(err::kBadFileName);
  return p;
}

// Converts into a file beside the PDF and puts it in place only when the conversion succeeded:
// a failed conversion leaves no PDF, and never half of one. File problems (plot file missing,
// folder not writable) are a failed conversion told in the log; an interpreter that cannot start
// is a failure of the converter itself and is raised.
bool convert(const std::filesystem::path& input, const std::filesystem::path& pdf,
             const std::string& settings, std::string& log) {
  std::optional<Failure> fileProblem;
  try {
    std::string postscript = readWholeFile(input);
    PendingFile out(pdf);
    std::optional<PendingFile> renamedFonts;
    if (std::optional<std::string> unique = withUniqueFontNames(postscript)) {
      renamedFonts.emplace(pdf.parent_path() / (pdf.filename().string() + ".ps"));
      std::ofstream copy(renamedFonts->path(), std::ios::binary | std::ios::trunc);
      copy.write(unique->data(), static_cast<std::streamsize>(unique->size()));
      copy.close();
      if (!copy) throw fileWriteFailure(pdf, errno != 0 ? errno : EIO);
      log += "%%[ Fonts sharing one name were given names of their own ]%%\n";
    }
    postscript = std::string();

    GhostscriptRun run =
        runPdfWrite(renamedFonts ? renamedFonts->path() : input, out.path(), settings);
    log += run.messages;
    // The PDF cut short is never put in place; the failure is kept under the PDF's own name.
    if (run.writeError != 0) throw fileWriteFailure(pdf, run.writeError);
    std::error_code ec;
    if (!run.converted || std::filesystem::file_size(out.path(), ec) == 0 || ec) return false;
    out.commit();
    return true;
  } catch (const Failure& f) {
    if (f.number() == err::kServerUnavailable) throw;
    fileProblem = f;
  }
  log += "%%[ Error: " + toUtf8(fileProblem->description()) + " (" +
         std::to_string(fileProblem->number()) + ") ]%%\n";
  return false;
}

}  // namespace

Integer Distiller::FileToPDF(const Text& plotFile, const Text& pdfFile, const Text& jobOptions) {
  if (plotFile.empty() || pdfFile.empty()) return -1;
  std::optional<std::string> settings = pdfSettingsFor(jobOptions);
  if (!settings) throw Failure(err::kInvalidCall);
  std::filesystem::path input = absolutePath(plotFile);
  std::filesystem::path pdf = absolutePath(pdfFile);

  std::string log = "%%[ Converting " + input.string() + " to " + pdf.string() + " ]%%\n";
  bool converted = convert(input, pdf, *settings, log);
  log += converted ? "%%[ Conversion finished ]%%\n" : "%%[ Conversion failed ]%%\n";
  // The log is the converter's report, written whatever the outcome; where it cannot be
  // written, the PDF's folder is not writable either.
  try {
    writeFileAtomically(logPathFor(pdf), log);
  } catch (const Failure&) {
  }
  return converted ? 1 : 0;
}

}  // namespace vel::pdf
