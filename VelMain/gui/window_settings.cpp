/*
 * Reads and writes the window's settings in an INI-style profile through the aid profile calls,
 * converting values between the system code page and UTF-8. readSettings starts from the defaults
 * and replaces each one only with a present, in-range value. writeSettings writes every value and
 * returns the first failure's text, empty on success.
 */
#include "VelMain/gui/window_settings.h"

#include <cstdlib>
#include <optional>

#include "VelMain/gui/aid_functions.h"
#include "vel/platform/text.h"

namespace vel::app::gui {
namespace {

namespace fs = std::filesystem;

// The window sizes it is worth opening at: smaller cuts off the panels, larger is a typo.
constexpr int kMinWidth = 900, kMinHeight = 600, kMaxSide = 10000;
// A list longer than this in the file is cut there rather than read without end.
constexpr int kMaxListed = 10000;

class Profile {
 public:
  // The path is kept in the system code page that the profile calls take.
  explicit Profile(const fs::path& file) : file_(toAnsi(fromUtf8(file.string()))) {}

  // UTF-8 values: the profile holds the system code page, the window UTF-8.
  std::string read(const char* section, const std::string& key) const {
    return toUtf8(fromAnsi(aidReadProfile(file_, section, key)));
  }
  std::optional<int> readInt(const char* section, const char* key, int lo, int hi) const {
    std::string text = read(section, key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Anything after the digits, or a value outside lo..hi, reads as absent, so the default stays.
    if (*end != '\0' || value < lo || value > hi) return std::nullopt;
    return static_cast<int>(value);
  }
  void write(const char* section, const std::string& key, const std::string& value) {
    // After the first failure later writes are skipped, so problem() holds that first failure's
    // text.
    if (!problem_.empty()) return;
    problem_ = toUtf8(fromAnsi(aidWriteProfile(file_, section, key, toAnsi(fromUtf8(value)))));
  }
  const std::string& problem() const { return problem_; }

 private:
  AnsiText file_;
  std::string problem_;
};

void readFlag(const Profile& p, const char* key, bool& flag) {
  // Only 0 or 1 changes the flag.
  if (auto v = p.readInt("Options", key, 0, 1)) flag = *v == 1;
}

}  // namespace

fs::path settingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME's .config is used, or / when
  // HOME is unset or empty.
  if (config && *config == '/') return fs::path(config) / "velora" / "velora.ini";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".config" / "velora" / "velora.ini";
}

WindowSettings readSettings(const fs::path& file) {
  WindowSettings s;
  std::error_code ec;
  // No file, or a path that is not a regular file, gives the defaults.
  if (!fs::is_regular_file(file, ec)) return s;
  Profile p(file);
  s.drawingFolder = p.read("Folders", "Drawings");
  // An empty value keeps the choice's default, here and for the texts below.
  if (std::string out = p.read("Folders", "Output"); !out.empty()) s.choices.outputFolder = out;
  if (auto v = p.readInt("Options", "Route", 0, 2)) s.choices.route = static_cast<PlotRoute>(*v);
  if (auto v = p.readInt("Options", "PdfMode", 0, 2)) s.choices.pdfMode = *v;
  if (std::string v = p.read("Options", "NameRule"); !v.empty()) s.choices.nameRule = v;
  if (std::string v = p.read("Options", "PdfPrinter"); !v.empty()) s.choices.pdfPrinter = v;
  if (std::string v = p.read("Options", "Arrange"); !v.empty()) s.choices.arrange = v;
  readFlag(p, "AutoRotate", s.choices.autoRotate);
  readFlag(p, "Rotate180", s.choices.rotate180);
  readFlag(p, "Overwrite", s.choices.overwrite);
  // Window sizes outside the allowed range keep the defaults.
  if (auto v = p.readInt("Window", "Width", kMinWidth, kMaxSide)) s.width = *v;
  if (auto v = p.readInt("Window", "Height", kMinHeight, kMaxSide)) s.height = *v;
  // Entries 1 to Count are read, at most kMaxListed; empty entries are skipped.
  int count = p.readInt("List", "Count", 0, kMaxListed).value_or(0);
  for (int i = 1; i <= count; ++i)
    if (std::string path = p.read("List", std::to_string(i)); !path.empty())
      s.drawings.push_back(path);
  return s;
}

std::string writeSettings(const fs::path& file, const WindowSettings& s) {
  std::error_code ec;
  // Errors from making the folder are ignored.
  fs::create_directories(file.parent_path(), ec);
  Profile p(file);
  p.write("Folders", "Drawings", s.drawingFolder);
  p.write("Folders", "Output", s.choices.outputFolder);
  // The route is stored as its enum's number, 0 to 2, as readSettings expects.
  p.write("Options", "Route", std::to_string(static_cast<int>(s.choices.route)));
  p.write("Options", "PdfMode", std::to_string(s.choices.pdfMode));
  p.write("Options", "NameRule", s.choices.nameRule);
  p.write("Options", "PdfPrinter", s.choices.pdfPrinter);
  p.write("Options", "Arrange", s.choices.arrange);
  p.write("Options", "AutoRotate", s.choices.autoRotate ? "1" : "0");
  p.write("Options", "Rotate180", s.choices.rotate180 ? "1" : "0");
  p.write("Options", "Overwrite", s.choices.overwrite ? "1" : "0");
  p.write("Window", "Width", std::to_string(s.width));
  p.write("Window", "Height", std::to_string(s.height));
  // Entries of a longer earlier list past the new count are never read again.
  p.write("List", "Count", std::to_string(s.drawings.size()));
  for (std::size_t i = 0; i < s.drawings.size(); ++i)
    p.write("List", std::to_string(i + 1), s.drawings[i]);
  return p.problem();
}

}  // namespace vel::app::gui
