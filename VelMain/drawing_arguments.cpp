#include "VelMain/drawing_arguments.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "VelAid/file_search.h"
#include "VelAid/pattern_list.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

namespace fs = std::filesystem;

const std::vector<Text> kDrawingPatterns{u"*.dwg", u"*.dxf"};
const Text kDrawingFilter = u"*.dwg;*.dxf";

bool hasWildcards(std::u16string_view name) {
  return name.find_first_of(u"*?#[") != std::u16string_view::npos;
}

struct PatternArgument {
  Text folder;   // searched
  Text pattern;  // of names in it
  Text shown;    // what the drawings' paths begin with: empty for the current folder
};

// A pattern without a folder searches the current folder, and its drawings keep bare names.
PatternArgument splitPattern(const Text& argument) {
  std::size_t slash = argument.rfind(u'/');
  if (slash == Text::npos) return {Text(u"."), argument, Text()};
  Text folder = slash == 0 ? Text(u"/") : argument.substr(0, slash);
  return {folder, argument.substr(slash + 1), argument.substr(0, slash + 1)};
}

class Collector {
 public:
  explicit Collector(std::vector<DrawingArgument>& drawings) : drawings_(drawings) {}

  // A drawing already collected (by another argument, or through a link) is passed over.
  void add(const Text& path, const Text& subfolder) {
    std::error_code ec;
    fs::path identity = fs::weakly_canonical(pathFromText(path), ec);
    if (!seen_.insert(ec ? pathFromText(path).string() : identity.string()).second) return;
    drawings_.push_back({toAnsi(path), toAnsi(subfolder)});
  }

  // The drawings the search finds, their paths beginning with `shown`; false when it finds none.
  bool addFound(const Text& folder, const Text& filter, bool recursive, const Text& shown) {
    Text list = aid::searchFiles(folder, filter, recursive ? 1 : 0);
    std::vector<Text> fields = splitText(list, Text(1, u'\0'));
    bool any = false;
    // The first field is the folder itself, with its trailing "/".
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const Text& relative = fields[i];
      // The search gives a name without a dot one; such a name is no drawing.
      if (!aid::matchesAnyPattern(relative, kDrawingPatterns)) continue;
      std::size_t slash = relative.rfind(u'/');
      add(shown + relative, slash == Text::npos ? Text() : relative.substr(0, slash + 1));
      any = true;
    }
    return any;
  }

 private:
  std::vector<DrawingArgument>& drawings_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<DrawingArgument> expandDrawingArguments(const std::vector<std::string>& arguments,
                                                    bool recursive, std::ostream& err) {
  std::vector<DrawingArgument> drawings;
  Collector collector(drawings);
  for (const std::string& argument : arguments) {
    Text text = fromAnsi(argument);
    std::error_code ec;
    fs::file_status status = fs::status(pathFromText(text), ec);
    if (fs::is_directory(status)) {
      Text shown = text.ends_with(u'/') ? text : text + u'/';
      if (!collector.addFound(text, kDrawingFilter, recursive, shown))
        fmt::print(err, "velora: {}: no drawing (*.dwg, *.dxf) in this folder{}\n", argument,
                   recursive ? " or below it" : "");
    } else if (!fs::exists(status) && hasWildcards(text)) {
      PatternArgument p = splitPattern(text);
      if (!collector.addFound(p.folder, p.pattern, recursive, p.shown))
        fmt::print(err, "velora: {}: no drawing (*.dwg, *.dxf) matches\n", argument);
    } else {
      // A file named outright is worked on as given; one that is missing is told when opened.
      collector.add(text, Text());
    }
  }
  return drawings;
}

std::string noDrawingLine(const std::vector<std::string>& arguments, bool recursive) {
  std::string given;
  for (const std::string& a : arguments) given += (given.empty() ? "" : ", ") + a;
  return fmt::format(
      "velora: no drawing found: looked for drawings (*.dwg, *.dxf) in {}{}; nothing was "
      "done\n",
      given, recursive ? " and the folders below" : "");
}

std::vector<std::string> drawingPaths(const std::vector<DrawingArgument>& drawings) {
  std::vector<std::string> paths;
  for (const DrawingArgument& d : drawings) paths.push_back(d.path);
  return paths;
}

}  // namespace vel::app
