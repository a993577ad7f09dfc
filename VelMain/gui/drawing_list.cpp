/*
 * Keeps the drawing list as a vector of rows, each a path plus an optional plot result, and serves
 * it both to the kernel as a ListBox and to the window as a plain indexed list. Rows come in
 * through addSelection and addPaths, both of which hand the kernel a non-owning ListBoxRef to this
 * object. The two free helpers test drawing suffixes and turn dropped text into paths.
 */
#include "VelMain/gui/drawing_list.h"

#include <memory>
#include <string>
#include <utility>

#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app::gui {

Text DrawingList::List(Long index) {
  // Kernel indices are Long and 0-based; anything outside 0 to ListCount()-1 throws instead of
  // reaching the vector.
  if (index < 0 || index >= ListCount()) throw Failure(err::kInvalidCall);
  return rows_[static_cast<std::size_t>(index)].path;
}

void DrawingList::AddItem(const Text& item) {
  // New rows start with no result; setResult fills it after a batch.
  rows_.push_back({item, std::nullopt});
}

std::vector<Text> DrawingList::paths() const {
  std::vector<Text> all;
  for (const Row& row : rows_) all.push_back(row.path);
  return all;
}

std::size_t DrawingList::addSelection(Variant& selection) {
  std::size_t before = rows_.size();
  // The kernel holds the list by reference for the call only; the list outlives it.
  core::ListBoxRef self(std::shared_ptr<ListBox>(), this);
  AddToList(self, selection);
  // The count is the growth of rows_, so names the kernel rejected as already listed count zero.
  return rows_.size() - before;
}

std::size_t DrawingList::addPaths(const std::vector<Text>& paths) {
  std::size_t before = rows_.size();
  core::ListBoxRef self(std::shared_ptr<ListBox>(), this);
  for (const Text& path : paths) {
    // Paths without a .dxf or .dwg ending are skipped before the kernel is asked.
    if (!isDrawingName(path)) continue;
    // HasItem answers true when the text is NOT listed.
    if (HasItem(self, toAnsi(path)) == kTrue) AddItem(path);
  }
  return rows_.size() - before;
}

void DrawingList::remove(std::size_t row) {
  // Out-of-range rows are ignored.
  if (row < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
}

std::size_t DrawingList::moveUp(std::size_t row) {
  // Row 0 and out-of-range rows come back unchanged.
  if (row == 0 || row >= rows_.size()) return row;
  std::swap(rows_[row], rows_[row - 1]);
  return row - 1;
}

std::size_t DrawingList::moveDown(std::size_t row) {
  // Covers both the last row and any row past the end, e.g. with 3 rows, row 2 gives 3 >= 3 and
  // stays 2.
  if (row + 1 >= rows_.size()) return row;
  std::swap(rows_[row], rows_[row + 1]);
  return row + 1;
}

void DrawingList::clearResults() {
  // Paths and order stay; only the per-row outcome is forgotten.
  for (Row& row : rows_) row.result.reset();
}

bool isDrawingName(const Text& path) {
  // The name must be longer than the suffix, so ".dxf" alone is not a drawing.
  for (const Text& suffix : {Text(u".dxf"), Text(u".dwg")})
    if (path.size() > suffix.size() &&
        equalsIgnoreCase(path.substr(path.size() - suffix.size()), suffix))
      return true;
  return false;
}

std::vector<Text> droppedPaths(const std::string& dropped) {
  std::vector<Text> paths;
  std::size_t start = 0;
  while (start < dropped.size()) {
    std::size_t end = dropped.find('\n', start);
    if (end == std::string::npos) end = dropped.size();
    std::string line = dropped.substr(start, end - start);
    // Moves past the newline; after the last line start exceeds size and the loop ends.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("file:", 0) == 0) {
      std::string rest = line.substr(5);
      // file:///path, or file://localhost/path; file:/path from some programs.
      if (rest.rfind("//", 0) == 0) {
        std::size_t slash = rest.find('/', 2);
        std::string host = rest.substr(2, slash == std::string::npos ? slash : slash - 2);
        if (slash == std::string::npos || (!host.empty() && host != "localhost")) continue;
        rest = rest.substr(slash);
      }
      std::string decoded;
      for (std::size_t i = 0; i < rest.size(); ++i) {
        auto hex = [](char c) {
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'a' && c <= 'f') return c - 'a' + 10;
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return -1;
        };
        // Only a % followed by two hex digits is decoded, e.g. "%20" becomes a space; any other %
        // is kept as it is.
        if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 &&
            hex(rest[i + 2]) >= 0) {
          decoded += static_cast<char>(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
          i += 2;
        } else {
          decoded += rest[i];
        }
      }
      paths.push_back(fromUtf8(decoded));
    } else if (line[0] == '/') {
      paths.push_back(fromUtf8(line));
    }
  }
  return paths;
}

}  // namespace vel::app::gui
