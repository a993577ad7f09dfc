/*
 * Records, before a drawing's plot, the inode, size and modification time of each file that could
 * be one of its outputs, and compares them with a fresh record afterwards to list what is new or
 * changed. The constructor picks the files: names predicted from the drawing's stem or, in PDF
 * mode 2, every plain file of the folder. Call `written()` after the plot; the constructor's
 * record is its baseline.
 */
#include "VelMain/plot/plot_outputs.h"

#include <fmt/format.h>
#include <sys/stat.h>

namespace vel::app {
namespace fs = std::filesystem;

PlotOutputs::PlotOutputs(fs::path folder, const std::string& drawingPath, int pdfMode, long frames)
    : folder_(std::move(folder)) {
  // For stem "A" and 2 frames this predicts A.pdf, A-001.pdf, A-001.plt, A-002.pdf and A-002.plt;
  // with 0 frames it predicts only A.pdf.
  if (pdfMode != 2) {
    std::string stem = fs::path(drawingPath).stem().string();
    names_.push_back(stem + ".pdf");
    for (long i = 1; i <= frames; ++i) {
      names_.push_back(fmt::format("{}-{:03}.pdf", stem, i));
      names_.push_back(fmt::format("{}-{:03}.plt", stem, i));
    }
  }
  // Must be taken here, before the plot runs: a baseline taken afterwards would already hold the
  // outputs and hide them.
  before_ = stamps();
}

std::map<std::string, PlotOutputs::Stamp> PlotOutputs::stamps() const {
  std::map<std::string, Stamp> found;
  auto take = [&](const fs::path& path) {
    struct stat s {};
    // Absent names and entries that are not regular files are left out, so a name missing now but
    // present later counts as written.
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return;
    // The inode tells a file replaced under the same name from one left alone; the time is in
    // nanoseconds, seconds times 10^9 plus the fraction.
    found[path.string()] = {
        static_cast<std::uintmax_t>(s.st_ino), static_cast<std::uintmax_t>(s.st_size),
        static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
  };
  if (!names_.empty()) {
    for (const std::string& name : names_) take(folder_ / name);
    return found;
  }
  std::error_code ec;
  // An error opening or reading the folder ends the scan quietly with what was found so far.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // The one copy kept of a replaced output is not an output, nor a hidden file: a file being
    // written under its temporary name, or the folder's lock.
    std::string name = it->path().filename().string();
    if (it->path().extension() != ".bak" && !name.starts_with(".")) take(it->path());
  }
  return found;
}

std::vector<std::string> PlotOutputs::written() const {
  std::vector<std::string> out;
  for (const auto& [path, stamp] : stamps()) {
    auto old = before_.find(path);
    // Only paths present now are looked at, so a file deleted since the baseline is not listed;
    // the map keeps the result sorted by path.
    if (old == before_.end() || !(old->second == stamp)) out.push_back(path);
  }
  return out;
}

}  // namespace vel::app
