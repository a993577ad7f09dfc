#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>

#include "host/input/script_syntax.h"
#include "vel/host_input.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

// Answers requests from the script's lines in order. A line of another kind than the request is
// used up and the request cancelled, so a script out of step fails at the first wrong answer
// rather than drifting on.
class ScriptInput final : public InputSource {
 public:
  explicit ScriptInput(std::vector<ScriptLine> lines) : lines_(std::move(lines)) {}

  std::optional<Point3> getPoint(const Text&) override {
    auto line = next(ScriptLine::Kind::Point);
    if (!line) return std::nullopt;
    return line->point;
  }

  std::optional<long long> getInteger(const Text&) override {
    auto line = next(ScriptLine::Kind::Integer, ScriptLine::Kind::Typed);
    if (!line) return std::nullopt;
    return integerAnswer(*line);
  }

  PickAnswer pickEntity(const Text&) override {
    auto line = next(ScriptLine::Kind::Pick);
    return line ? line->pick : PickAnswer{};
  }

  SelectionAnswer selectOnScreen(const Text&) override {
    auto line = next(ScriptLine::Kind::Select);
    return line ? line->selection : SelectionAnswer{};
  }

  // Nobody reads the script's answers as they are taken; a refusal goes where the program's
  // messages go, so that the run shows why the next answer was asked for.
  void showMessage(const Text& message) override { std::cerr << toAnsi(message) << '\n'; }

 private:
  std::optional<ScriptLine> next(ScriptLine::Kind wanted) { return next(wanted, wanted); }
  std::optional<ScriptLine> next(ScriptLine::Kind wanted, ScriptLine::Kind alsoWanted) {
    std::lock_guard lock(mutex_);
    if (position_ >= lines_.size()) return std::nullopt;
    const ScriptLine& line = lines_[position_++];
    if (line.kind != wanted && line.kind != alsoWanted) return std::nullopt;
    return line;
  }

  std::mutex mutex_;
  std::vector<ScriptLine> lines_;
  std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<InputSource> makeScriptInput(const std::string& scriptText) {
  return std::make_shared<ScriptInput>(parseScript(scriptText));
}

std::shared_ptr<InputSource> makeScriptInputFromFile(const std::string& path) {
  Text name = fromUtf8(path);
  // A folder opens like a file on Linux and then reads as empty; refuse it by name.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw Failure(err::kPathFileAccess, errorDescription(err::kPathFileAccess) + u"：" + name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(err::kFileNotFound, errorDescription(err::kFileNotFound) + u"：" + name);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad())
    throw Failure(err::kPathFileAccess, errorDescription(err::kPathFileAccess) + u"：" + name);
  return std::make_shared<ScriptInput>(parseScript(text, name));
}

std::shared_ptr<InputSource> makeScriptInputFromStream(std::istream& in, const Text& name) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad())
    throw Failure(err::kPathFileAccess, errorDescription(err::kPathFileAccess) + u"：" + name);
  return std::make_shared<ScriptInput>(parseScript(text, name));
}

}  // namespace vel::host
