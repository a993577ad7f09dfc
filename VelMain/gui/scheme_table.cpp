/*
 * Keeps the plot schemes in the kernel's array between a load and a save, checking each added or
 * replaced scheme against the others. It also queries the host for the device, style and paper
 * lists the editor offers. Every edit sets modified_, which only a successful save clears; file_
 * and shipped_ decide where save writes.
 */
#include "VelMain/gui/scheme_table.h"

#include <cstddef>
#include <filesystem>
#include <sstream>

#include "VelMain/failure_text.h"
#include "VelMain/scheme_location.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel::app::gui {
namespace {

namespace fs = std::filesystem;

// Empty when SaveXmlFile wrote the file, else the kernel's reason.
std::string saveTo(VArray<PlotScheme>& schemes, const std::string& file) {
  SaveXmlFile(schemes, file);
  AnsiText description;
  // The kernel reports a failed save only through its last error; number 0 means the file was
  // written.
  if (Long number = VelLastError(description); number != 0)
    return failureText(number, fromAnsi(description));
  return {};
}

std::vector<std::string> textsOf(const VArray<AnsiText>& items) {
  std::vector<std::string> out;
  // An unsized array gives an empty list; items are read from lbound to ubound inclusive.
  if (!items.isSized()) return out;
  for (Long i = items.lbound(); i <= items.ubound(); ++i) out.push_back(items[i]);
  return out;
}

}  // namespace

bool SchemeTable::load(const std::string& file, std::string& problem) {
  // Only a load with no file named, whose default is the shipped file, may later fall back to the
  // user's copy.
  shipped_ = file.empty() && defaultSchemeFile() == shippedSchemeFile().string();
  file_ = file.empty() ? defaultSchemeFile() : file;
  schemes_ = VArray<PlotScheme>();
  modified_ = false;
  std::ostringstream err;
  if (readSchemes(file_, schemes_, err)) return true;
  schemes_ = VArray<PlotScheme>();
  problem = err.str();
  // Drops the trailing newline that readSchemes' message ends with, for the window's text.
  if (!problem.empty() && problem.back() == '\n') problem.pop_back();
  return false;
}

std::size_t SchemeTable::size() const {
  return schemes_.size();
}

const PlotScheme& SchemeTable::at(std::size_t row) const {
  if (row >= size()) throw Failure(err::kSubscript);
  return schemes_.items()[row];
}

// except is the row being replaced, so it may keep its own name; -1 checks against every row.
// Names compare case-insensitively.
std::string SchemeTable::refusal(const PlotScheme& scheme, long except) const {
  if (trimSpaces(scheme.ProjectName).empty()) return "方案名称不能为空";
  if (scheme.NumberOfCopies < 1) return "打印份数至少为 1";
  for (std::size_t i = 0; i < size(); ++i)
    if (static_cast<long>(i) != except && equalsIgnoreCase(at(i).ProjectName, scheme.ProjectName))
      return "已有同名方案：" + toUtf8(scheme.ProjectName);
  return {};
}

std::string SchemeTable::add(const PlotScheme& scheme) {
  if (std::string why = refusal(scheme, -1); !why.empty()) return why;
  // A never-sized array is given empty bounds first so that its items can be appended.
  if (!schemes_.isSized()) schemes_.redim(0, -1);
  schemes_.items().push_back(scheme);
  modified_ = true;
  return {};
}

std::string SchemeTable::replace(std::size_t row, const PlotScheme& scheme) {
  if (row >= size()) return "没有这个方案";
  if (std::string why = refusal(scheme, static_cast<long>(row)); !why.empty()) return why;
  schemes_.items()[row] = scheme;
  modified_ = true;
  return {};
}

std::size_t SchemeTable::copy(std::size_t row) {
  PlotScheme copied = at(row);
  const Text base = copied.ProjectName + u" - 副本";
  copied.ProjectName = base;
  // Tries base, then base(2), base(3), and so on until no row uses the name; at throws for a row
  // past the end.
  for (int n = 2; !refusal(copied, -1).empty(); ++n)
    copied.ProjectName = base + u"(" + fromUtf8(std::to_string(n)) + u")";
  auto& items = schemes_.items();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(row) + 1, copied);
  modified_ = true;
  return row + 1;
}

void SchemeTable::remove(std::size_t row) {
  if (row >= size()) return;
  auto& items = schemes_.items();
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(row));
  modified_ = true;
}

std::string SchemeTable::save() {
  std::string why = saveTo(schemes_, file_);
  // Only a shipped file falls back: the schemes go to the user's file, which becomes file_ so that
  // later saves go straight there.
  if (!why.empty() && shipped_) {
    fs::path own = userSchemeFile();
    std::error_code ec;
    fs::create_directories(own.parent_path(), ec);
    why = saveTo(schemes_, own.string());
    if (why.empty()) {
      file_ = own.string();
      shipped_ = false;
    }
  }
  if (why.empty()) modified_ = false;
  return why;
}

std::vector<std::string> plotDevices(Session& session) {
  VArray<AnsiText> devices;
  if (GetPlotDevices(session.doc, devices) != kTrue) return {};
  return textsOf(devices);
}

std::vector<std::string> plotStyles(Session& session) {
  VArray<AnsiText> styles;
  if (GetPlotStyles(session.doc, styles) != kTrue) return {};
  return textsOf(styles);
}

std::vector<PaperEntry> papersOf(Session& session, const std::string& device) {
  VArray<PaperEntry> papers;
  std::vector<PaperEntry> out;
  if (GetPaperList(session.doc, device, papers) != kTrue || !papers.isSized()) return out;
  for (Long i = papers.lbound(); i <= papers.ubound(); ++i) out.push_back(papers[i]);
  return out;
}

}  // namespace vel::app::gui
