// Where a drafting command's answers come from, and what became of the requests: the script of
// --input (a file, or standard input for "-"), standard input whenever it is not a terminal (a
// pipe or a file), else the terminal the session set up.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "vel/host_input.h"

namespace vel::app {

// Whether standard input holds answers prepared beforehand: a pipe, a socket or a file. A
// terminal is asked instead, and a device such as /dev/null (what a program started by another
// usually gets) holds none, so that a window with its own answers stays in charge there.
bool standardInputGivesAnswers();

// The answers for `--input SCRIPT` (empty when it is not given): read from `in` for "-", and,
// when no script is given, whenever `inGivesAnswers` (see standardInputGivesAnswers). Nothing
// when the session's own source stays. Failure 53/75 for a script that cannot be read, 5 naming
// the line that cannot be understood.
std::shared_ptr<host::InputSource> editAnswers(const std::string& script, std::istream& in,
                                               bool inGivesAnswers);

// Passes every request on to another source and keeps the first one that got no answer (a
// cancel, an exhausted script, a refused type), so that a tool that did nothing can say where
// it stopped.
class AnswerLog final : public host::InputSource {
 public:
  explicit AnswerLog(std::shared_ptr<host::InputSource> inner) : inner_(std::move(inner)) {}

  std::optional<Point3> getPoint(const Text& prompt) override;
  std::optional<long long> getInteger(const Text& prompt) override;
  host::PickAnswer pickEntity(const Text& prompt) override;
  host::SelectionAnswer selectOnScreen(const Text& prompt) override;
  void showMessage(const Text& message) override { inner_->showMessage(message); }

  // The prompt of the first request left without an answer.
  const std::optional<Text>& firstUnanswered() const { return unanswered_; }

 private:
  void noteUnanswered(const Text& prompt);

  std::shared_ptr<host::InputSource> inner_;
  std::optional<Text> unanswered_;
};

}  // namespace vel::app
