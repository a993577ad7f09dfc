#include "VelMain/commands/edit_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <istream>

#include "vel/automation.h"
#include "vel/platform/text.h"

namespace vel::app {

bool standardInputGivesAnswers() {
  struct stat in {};
  if (::fstat(STDIN_FILENO, &in) != 0) return false;
  return S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode) || S_ISSOCK(in.st_mode);
}

std::shared_ptr<host::InputSource> editAnswers(const std::string& script, std::istream& in,
                                               bool inGivesAnswers) {
  // A pipe gives its answers as a script would: asking it line by line, as a terminal is asked,
  // would take a slip for a cancel without anyone there to see the prompt.
  if (script == "-" || (script.empty() && inGivesAnswers))
    return host::makeScriptInputFromStream(in, u"标准输入");
  // The name as typed is in the terminal's code page; file names are UTF-8.
  if (!script.empty()) return host::makeScriptInputFromFile(toUtf8(fromAnsi(script)));
  return nullptr;
}

std::optional<Point3> AnswerLog::getPoint(const Text& prompt) {
  auto answer = inner_->getPoint(prompt);
  if (!answer) noteUnanswered(prompt);
  return answer;
}

std::optional<long long> AnswerLog::getInteger(const Text& prompt) {
  try {
    auto answer = inner_->getInteger(prompt);
    if (!answer) noteUnanswered(prompt);
    return answer;
  } catch (const Failure&) {
    noteUnanswered(prompt);
    throw;
  }
}

host::PickAnswer AnswerLog::pickEntity(const Text& prompt) {
  host::PickAnswer answer = inner_->pickEntity(prompt);
  if (answer.kind == host::PickAnswer::Kind::Cancel) noteUnanswered(prompt);
  return answer;
}

host::SelectionAnswer AnswerLog::selectOnScreen(const Text& prompt) {
  host::SelectionAnswer answer = inner_->selectOnScreen(prompt);
  if (answer.kind == host::SelectionAnswer::Kind::Cancel) noteUnanswered(prompt);
  return answer;
}

void AnswerLog::noteUnanswered(const Text& prompt) {
  if (!unanswered_) unanswered_ = prompt;
}

}  // namespace vel::app
