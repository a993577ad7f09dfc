#include "VelMain/failure_text.h"

#include "vel/platform/text.h"

namespace vel::app {

std::string failureText(Long number, const Text& description) {
  const Text standard = errorDescription(number);
  if (description.empty()) return toAnsi(standard);
  // The runtime's words for the number, then "：" and what they concern: the name goes first, as
  // every other velora message puts it.
  const Text lead = standard + u"：";
  if (description.size() > lead.size() && description.starts_with(lead))
    return toAnsi(description.substr(lead.size()) + u": " + standard);
  return toAnsi(description);
}

std::string failureText(const Failure& failure) {
  return failureText(failure.number(), failure.description());
}

}  // namespace vel::app
