// The plot schemes the main window shows and edits: read with the kernel's ReadXmlFile, saved with
// its SaveXmlFile, so the file keeps the layout every other reader of it expects. Edits stay in
// memory until saved; a failed save leaves the model as it was and says why.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "VelMain/session.h"
#include "vel/plot_types.h"

namespace vel::app::gui {

class SchemeTable {
 public:
  // Reads `file` (the default scheme file when empty). False, with `problem` set, when no scheme
  // could be read; the table is then empty and still bound to the file, so that schemes added
  // can be saved there.
  bool load(const std::string& file, std::string& problem);

  const std::string& file() const { return file_; }
  std::size_t size() const;
  const PlotScheme& at(std::size_t row) const;
  bool modified() const { return modified_; }

  // Empty when taken, else why not (a name missing or already used, fewer than one copy).
  std::string add(const PlotScheme& scheme);
  std::string replace(std::size_t row, const PlotScheme& scheme);
  // A copy named "<name> - 副本" (then "(2)", ...) placed after the row; its position.
  std::size_t copy(std::size_t row);
  void remove(std::size_t row);

  // Saves where the schemes were read from. The shipped file of an installation the user may
  // not write is left as it is: the user's own copy takes the schemes, and is read from then on
  // (`file()` names it). Empty when saved, else why not.
  std::string save();

  // The whole array in the kernel's form, for the batch plot.
  VArray<PlotScheme> schemes() const { return schemes_; }

 private:
  std::string refusal(const PlotScheme& scheme, long except) const;

  std::string file_;
  bool shipped_ = false;  // read from the shipped file because no other was named
  VArray<PlotScheme> schemes_;
  bool modified_ = false;
};

// What the scheme editor offers in its lists, from the kernel's queries on the host.
std::vector<std::string> plotDevices(Session& session);
std::vector<std::string> plotStyles(Session& session);
std::vector<PaperEntry> papersOf(Session& session, const std::string& device);

}  // namespace vel::app::gui
