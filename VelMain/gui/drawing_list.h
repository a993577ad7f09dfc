// The main window's drawing list: the paths to plot, in plot order, each once (letter case
// ignored, as the kernel's AddToList compares), and after a batch what became of each. It is the
// list box the kernel fills, so the open dialog's and the folder search's answers go through
// AddToList exactly as the product always added them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vel/controls.h"

namespace vel::app::gui {

// Drawings are DXF files; DWG files are listed too, so that the plot can say why it cannot read
// them rather than leaving them out unseen.
inline constexpr const char* kDrawingPatterns = "*.dxf;*.dwg";

struct RowResult {
  bool plotted = false;
  long frames = 0;
  bool cancelled = false;            // stopped by a cancel after the frame in hand
  std::string reason;                // why it failed (UTF-8), empty when plotted
  std::vector<std::string> outputs;  // files written for it
};

class DrawingList : public ListBox {
 public:
  // ListBox, for the kernel. AddItem appends as it is told; the duplicate check is the kernel's.
  Long ListCount() override { return static_cast<Long>(rows_.size()); }
  Text List(Long index) override;
  void AddItem(const Text& item) override;
  void Clear() override { rows_.clear(); }

  std::size_t size() const { return rows_.size(); }
  const Text& path(std::size_t row) const { return rows_.at(row).path; }
  std::vector<Text> paths() const;

  // A selection as the open dialog and the folder search give it (element 0 the folder, then
  // names relative to it), added through the kernel's AddToList. Returns how many rows came.
  std::size_t addSelection(Variant& selection);
  // Paths from elsewhere (drag and drop, the command line, the last session): the drawings
  // among them that are not listed yet, compared as AddToList compares. Returns how many came.
  std::size_t addPaths(const std::vector<Text>& paths);

  void remove(std::size_t row);
  // The row's new position (unchanged at the top or bottom).
  std::size_t moveUp(std::size_t row);
  std::size_t moveDown(std::size_t row);

  void setResult(std::size_t row, RowResult result) { rows_.at(row).result = std::move(result); }
  const std::optional<RowResult>& result(std::size_t row) const { return rows_.at(row).result; }
  void clearResults();

 private:
  struct Row {
    Text path;
    std::optional<RowResult> result;
  };
  std::vector<Row> rows_;
};

// True when the name ends in a drawing suffix, any letter case.
bool isDrawingName(const Text& path);

// The paths of a drop from a file manager: a "text/uri-list" (file:// addresses, %XX escapes,
// lines ending in CR LF, "#" comment lines) or plain paths one a line. Addresses of other hosts
// or schemes are passed over.
std::vector<Text> droppedPaths(const std::string& dropped);

}  // namespace vel::app::gui
