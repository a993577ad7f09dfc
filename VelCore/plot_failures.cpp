#include "VelCore/plot_failures.h"

#include <string>

#include "vel/platform/text.h"

namespace vel::core {
namespace {

Text number(Long n) {
  return fromUtf8(std::to_string(n));
}

}  // namespace

void PlotFailures::frame(Long frame, const Text& blockName, const Text& what) {
  Text line = u"第 " + number(frame) + u" 张图框";
  if (!blockName.empty()) line += u"（" + blockName + u"）";
  lines_.push_back(line + u"：" + what);
}

void PlotFailures::merge(const std::vector<Long>& frames, const Text& target, const Text& what) {
  Text list;
  for (Long f : frames) list += (list.empty() ? Text() : Text(u"、")) + number(f);
  Text line = u"第 " + list + u" 张图框没有全部合并进 " + target;
  if (!what.empty()) line += u"：" + what;
  lines_.push_back(line);
}

Text PlotFailures::message(const Text& drawingName) const {
  Text text = drawingName + u" 有图框没有输出：";
  for (const Text& line : lines_) text += u"\n" + line;
  return text;
}

}  // namespace vel::core
