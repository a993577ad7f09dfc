#include <istream>
#include <mutex>
#include <ostream>
#include <string>

#include "host/input/script_syntax.h"
#include "vel/host_input.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

// Asks until the answer fits the request: a typing slip is asked again rather than taken as a
// cancel, since a person, unlike a script, can correct it. An empty line or the end of input
// cancels.
class TerminalInput final : public InputSource {
 public:
  TerminalInput(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  std::optional<Point3> getPoint(const Text& prompt) override {
    auto line = ask(prompt, ScriptLine::Kind::Point, "point");
    if (!line) return std::nullopt;
    return line->point;
  }

  std::optional<long long> getInteger(const Text& prompt) override {
    auto line = ask(prompt, ScriptLine::Kind::Integer, "integer");
    if (!line) return std::nullopt;
    return integerAnswer(*line);
  }

  PickAnswer pickEntity(const Text& prompt) override {
    auto line = ask(prompt, ScriptLine::Kind::Pick, "pick");
    return line ? line->pick : PickAnswer{};
  }

  SelectionAnswer selectOnScreen(const Text& prompt) override {
    auto line = ask(prompt, ScriptLine::Kind::Select, "select");
    return line ? line->selection : SelectionAnswer{};
  }

  void showMessage(const Text& message) override {
    std::lock_guard lock(mutex_);
    out_ << toAnsi(message) << '\n';
  }

 private:
  std::optional<ScriptLine> ask(const Text& prompt, ScriptLine::Kind wanted,
                                const std::string& keyword) {
    std::lock_guard lock(mutex_);
    while (true) {
      out_ << toAnsi(prompt) << std::flush;
      std::string typed;
      if (!std::getline(in_, typed)) return std::nullopt;
      if (typed.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
      // The keyword may be left out: "3,4" answers a point request as "point 3,4" would.
      auto line = parseScriptLine(typed);
      if (!line || (line->kind != wanted && line->kind != ScriptLine::Kind::Cancel &&
                    line->kind != ScriptLine::Kind::Typed))
        line = parseScriptLine(keyword + ' ' + typed);
      if (line && line->kind == ScriptLine::Kind::Cancel) return std::nullopt;
      if (line && line->kind == wanted) return line;
      // "typed TEXT" gives an integer request the text as it stands, so that a wrong type can be
      // answered on purpose.
      if (line && line->kind == ScriptLine::Kind::Typed && wanted == ScriptLine::Kind::Integer)
        return line;
      out_ << toAnsi(u"无法识别的输入：") << typed << '\n';
    }
  }

  std::mutex mutex_;
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace

std::shared_ptr<InputSource> makeTerminalInput(std::istream& in, std::ostream& out) {
  return std::make_shared<TerminalInput>(in, out);
}

}  // namespace vel::host
