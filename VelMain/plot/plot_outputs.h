// The files a drawing's plot wrote in its output folder, for the report: what is new or changed
// there after the plot. With outputs named after the drawing (PDF modes 0 and 1, plot files) only
// the names it can have are looked at, so that other drawings plotted into the same folder at the
// same time (other workers, other shards) never show up; in PDF mode 2 names come from frame
// attributes, so the whole folder is compared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vel::app {

class PlotOutputs {
 public:
  // Taken before the plot. `frames` bounds the numbered names (DRAWING-001 ...).
  PlotOutputs(std::filesystem::path folder, const std::string& drawingPath, int pdfMode,
              long frames);

  // The files written since, sorted by path.
  std::vector<std::string> written() const;

 private:
  struct Stamp {
    std::uintmax_t inode = 0, size = 0;
    std::int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> stamps() const;

  std::filesystem::path folder_;
  std::vector<std::string> names_;  // empty: every file of the folder
  std::map<std::string, Stamp> before_;
};

}  // namespace vel::app
