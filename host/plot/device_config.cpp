/*
 * Reads plot device descriptions: text of key = value lines with # comments, where keys before any
 * [paper] header describe the device and each [paper] header starts a paper that takes the keys
 * after it. Each value is checked as it is read, and each paper is checked when the next header or
 * the end of text closes it. Any error throws a Failure naming the source and, where it applies,
 * the line. loadDeviceFolder parses every .device file of a folder in sorted order and turns
 * unreadable, invalid or duplicate-named files into problem messages. deviceOutputFolder resolves
 * a device's output folder against the home directory.
 */
#include "host/plot/device_config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include "vel/host.h"
#include "vel/platform/ascii.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

std::string_view trim(std::string_view s) {
  // Only blanks, tabs and carriage returns are trimmed, so files with CRLF line ends read the same
  // as LF ones.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Numbers separated by blanks or an "x" between them ("210 x 297", "5 5 5 5").
std::vector<double> numbers(std::string_view text) {
  // E.g. "210x297" and "210 x 297" both give {210, 297}. A word that is not wholly a number, such
  // as "5mm", empties the whole result, and callers then reject it by its count.
  std::vector<double> out;
  std::string s(text);
  std::replace(s.begin(), s.end(), 'x', ' ');
  std::replace(s.begin(), s.end(), 'X', ' ');
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  std::string word;
  while (in >> word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size()) return {};
    out.push_back(v);
  }
  return out;
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  DeviceConfig parse() {
    DeviceConfig d;
    PaperConfig* paper = nullptr;
    std::size_t pos = 0;
    // Using <= also reads a last line that has no newline. Text ending in a newline yields one
    // extra empty line, which is skipped.
    while (pos <= text_.size()) {
      std::size_t end = text_.find('\n', pos);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(pos, end - pos);
      pos = end + 1;
      ++line_;
      if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      // A # starts a comment anywhere on a line, so no value can contain one.
      if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
      line = trim(line);
      if (line.empty()) continue;
      if (line.front() == '[') {
        // Section names are compared without case, and only [paper] exists. The paper being closed
        // is checked before a new one takes its place.
        if (ascii::toLower(line) != "[paper]") bad("unknown section " + std::string(line));
        if (paper) checkPaper(*paper);
        d.papers.emplace_back();
        paper = &d.papers.back();
        continue;
      }
      std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) bad("expected key = value");
      std::string key = ascii::toLower(trim(line.substr(0, eq)));
      std::string_view value = trim(line.substr(eq + 1));
      // Once a paper section has begun, every later key belongs to a paper, so device keys must
      // come before the first [paper].
      if (paper)
        paperKey(*paper, key, value);
      else
        deviceKey(d, key, value);
    }
    if (paper) checkPaper(*paper);
    // Faults of the whole file carry no line number.
    if (d.name.empty()) bad("the device has no name", false);
    if (d.papers.empty()) bad("the device has no paper", false);
    // Without default_paper the first paper is the default. A given name must match a canonical
    // name exactly, with case.
    if (d.defaultPaper.empty()) d.defaultPaper = d.papers.front().canonicalName;
    if (std::none_of(d.papers.begin(), d.papers.end(),
                     [&](const PaperConfig& p) { return p.canonicalName == d.defaultPaper; }))
      bad("default_paper names no paper of the device", false);
    return d;
  }

 private:
  [[noreturn]] void bad(const std::string& why, bool withLine = true) const {
    std::string where = source_ + (withLine ? ", line " + std::to_string(line_) : "");
    throw Failure(acad::herr::kInvalidInput, fromUtf8("绘图设备配置无效（" + where + "）：" + why));
  }

  void deviceKey(DeviceConfig& d, const std::string& key, std::string_view value) {
    if (key == "name") {
      d.name = value;
    } else if (key == "driver") {
      std::string v = ascii::toLower(value);
      if (v == "pdf")
        d.driver = DeviceDriver::Pdf;
      else if (v == "ps" || v == "postscript")
        d.driver = DeviceDriver::PostScript;
      else if (v == "png")
        d.driver = DeviceDriver::Png;
      else if (v == "pdf-printer")
        d.driver = DeviceDriver::PdfPrinter;
      else
        bad("unknown driver " + std::string(value));
    } else if (key == "default_paper") {
      d.defaultPaper = value;
    } else if (key == "resolution") {
      auto n = numbers(value);
      // Takes one value from 10 to 2400 inclusive.
      if (n.size() != 1 || n[0] < 10 || n[0] > 2400) bad("resolution must be 10 to 2400 dpi");
      d.resolutionDpi = n[0];
    } else if (key == "output_folder") {
      d.outputFolder = value;
    } else if (key == "save_dialog_timeout") {
      auto n = numbers(value);
      // The negated comparison also refuses a value that compares false with everything.
      if (n.size() != 1 || !(n[0] > 0) || n[0] > 86400)
        bad("save_dialog_timeout must be more than 0 and at most 86400 seconds");
      d.saveDialogTimeoutSeconds = n[0];
    } else {
      bad("unknown key " + key);
    }
  }

  void paperKey(PaperConfig& p, const std::string& key, std::string_view value) {
    if (key == "canonical") {
      p.canonicalName = value;
    } else if (key == "locale") {
      p.localeName = value;
    } else if (key == "size") {
      auto n = numbers(value);
      // Width comes first, then height, each above 0 and at most 100000 mm.
      if (n.size() != 2 || !(n[0] > 0) || !(n[1] > 0) || n[0] > 100000 || n[1] > 100000)
        bad("size must be two positive millimetre values, width x height");
      p.widthMm = n[0];
      p.heightMm = n[1];
    } else if (key == "margins") {
      auto n = numbers(value);
      if (n.size() != 4 || std::any_of(n.begin(), n.end(), [](double v) { return v < 0; }))
        bad("margins must be four millimetre values: left bottom right top");
      p.marginLeft = n[0], p.marginBottom = n[1], p.marginRight = n[2], p.marginTop = n[3];
    } else {
      bad("unknown paper key " + key);
    }
  }

  void checkPaper(PaperConfig& p) {
    // A paper counts as sized only when its width is positive.
    if (p.canonicalName.empty()) bad("a paper without canonical name");
    if (p.widthMm <= 0) bad("paper " + p.canonicalName + " has no size");
    if (p.localeName.empty()) p.localeName = p.canonicalName;
    // Opposite margins must leave some paper between them, e.g. width 210 with left 105 and right
    // 105 is refused.
    if (p.marginLeft + p.marginRight >= p.widthMm || p.marginBottom + p.marginTop >= p.heightMm)
      bad("paper " + p.canonicalName + " has no printable area left");
  }

  std::string_view text_;
  const std::string& source_;
  int line_ = 0;
};

}  // namespace

DeviceConfig parseDeviceConfig(std::string_view text, const std::string& sourceName) {
  return Parser(text, sourceName).parse();
}

std::vector<DeviceConfig> loadDeviceFolder(const std::filesystem::path& folder,
                                           std::vector<std::string>* problems) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With an error code, a missing or unreadable folder yields no files and no problem message.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".device") files.push_back(entry.path());
  // Sorting fixes the load order, so among devices of the same name the first file in sorted order
  // is kept.
  std::sort(files.begin(), files.end());
  std::vector<DeviceConfig> devices;
  for (const auto& file : files) {
    std::string text;
    try {
      text = readWholeFile(file);
    } catch (const Failure&) {
      // A FIFO or a device standing in the folder would hang or flood the reading: refused.
      if (problems) problems->push_back(file.string() + ": not a regular file, or unreadable");
      continue;
    }
    try {
      DeviceConfig d = parseDeviceConfig(text, file.filename().string());
      d.source = file;
      // Names are compared without case, as the catalogue looks them up.
      bool duplicate = std::any_of(devices.begin(), devices.end(), [&](const DeviceConfig& o) {
        return equalsIgnoreCase(fromUtf8(o.name), fromUtf8(d.name));
      });
      if (duplicate) {
        if (problems) problems->push_back(file.string() + ": a device named " + d.name + " exists");
        continue;
      }
      devices.push_back(std::move(d));
    } catch (const Failure& f) {
      if (problems) problems->push_back(toUtf8(f.description()));
    }
  }
  return devices;
}

std::filesystem::path deviceOutputFolder(const DeviceConfig& device) {
  const char* home = std::getenv("HOME");
  // Without a usable HOME, /tmp stands in for the home directory.
  std::filesystem::path homeDir = home && *home ? home : "/tmp";
  std::string folder = device.outputFolder;
  // No folder gives home/Velora, "~" the home directory and "~/x" home/x. Any other value is used
  // as written, so a relative one resolves against the current directory.
  if (folder.empty()) return homeDir / "Velora";
  if (folder == "~") return homeDir;
  if (folder.starts_with("~/")) return homeDir / folder.substr(2);
  return folder;
}

}  // namespace vel::host
