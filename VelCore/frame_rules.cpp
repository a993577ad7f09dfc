#include "VelCore/frame_rules.h"

#include <cmath>
#include <utility>

#include "vel/platform/text.h"

namespace vel::core {

Integer matchName(const Text& name, const std::vector<Text>& list, const Text& separator) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Text& element = list[i];
    if (separator.empty() || element.find(separator) == Text::npos) {
      if (equalsIgnoreCase(element, name)) return static_cast<Integer>(i);
      continue;
    }
    for (const Text& piece : splitText(element, separator))
      if (equalsIgnoreCase(piece, name)) return static_cast<Integer>(i);
  }
  return -1;
}

std::optional<ArrangeSpec> parseArrangeText(const Text& text) {
  std::vector<Text> items = splitText(text, u";");
  if (items.size() < 3) return std::nullopt;
  ArrangeSpec spec;
  spec.xFlag = toVBool(trimSpaces(items[0]) == u"0");
  spec.yFlag = toVBool(trimSpaces(items[1]) == u"0");
  try {
    spec.mode = Variant(trimSpaces(items[2])).toInteger();
  } catch (const Failure&) {
    return std::nullopt;
  }
  return spec;
}

namespace {

// The ordering comparisons: true when frame j should replace the candidate k as the next sheet.
bool leftRuleTakes(const Box& k, const Box& j, VBool xFlag) {
  return xFlag == kTrue ? k.left > j.left : k.left < j.left;
}
bool bottomRuleTakes(const Box& k, const Box& j, VBool yFlag) {
  return yFlag == kTrue ? k.bottom < j.bottom : k.bottom > j.bottom;
}

bool sameRow(const Box& a, const Box& b, Grouping grouping) {
  if (grouping == Grouping::Exact) return a.bottom == b.bottom;
  return std::abs(a.bottom - b.bottom) <= std::min(a.height(), b.height()) / 2;
}
bool sameColumn(const Box& a, const Box& b, Grouping grouping) {
  if (grouping == Grouping::Exact) return a.left == b.left;
  return std::abs(a.left - b.left) <= std::min(a.width(), b.width()) / 2;
}

template <class Takes>
void selectionPass(std::vector<std::size_t>& order, const std::vector<Box>& boxes, Takes takes) {
  const std::size_t n = order.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::size_t k = i;
    for (std::size_t j = i + 1; j < n; ++j)
      if (takes(boxes[order[k]], boxes[order[j]])) k = j;
    std::swap(order[i], order[k]);
  }
}

}  // namespace

void arrangeOrder(std::vector<std::size_t>& order, const std::vector<Box>& boxes, Integer mode,
                  VBool xFlag, VBool yFlag, Grouping grouping) {
  auto byLeft = [&](const Box& k, const Box& j) { return leftRuleTakes(k, j, xFlag); };
  auto byBottom = [&](const Box& k, const Box& j) { return bottomRuleTakes(k, j, yFlag); };
  if (mode == 1 || mode == 4) selectionPass(order, boxes, byLeft);
  if (mode == 2 || mode == 3) selectionPass(order, boxes, byBottom);
  if (mode == 3) {
    selectionPass(order, boxes, [&](const Box& k, const Box& j) {
      return sameRow(k, j, grouping) && byLeft(k, j);
    });
  } else if (mode == 4) {
    selectionPass(order, boxes, [&](const Box& k, const Box& j) {
      return sameColumn(k, j, grouping) && byBottom(k, j);
    });
  }
}

double drawingScale(double paperWidth, double paperHeight, Long frameWidth, Long frameHeight,
                    VBool fit) {
  if (fit == kTrue) return 0;
  // The runtime fails a division by zero where a bare double would give infinity or NaN.
  if (frameWidth == 0 || frameHeight == 0) throw Failure(err::kDivisionByZero);
  double ratio = 0, shortSide = 0;
  if (frameWidth > frameHeight) {
    ratio = static_cast<double>(frameWidth) / frameHeight;
    shortSide = frameHeight;
  } else {
    ratio = static_cast<double>(frameHeight) / frameWidth;
    shortSide = frameWidth;
  }
  const double m = paperWidth <= paperHeight ? paperWidth : paperHeight;

  double scale = 0;
  if (ratio == 297.0 / 210.0) {
    if (m == 210)
      scale = shortSide / 210;
    else if (m == 420)
      scale = shortSide / 420;
  } else if (ratio == 420.0 / 297.0) {
    scale = shortSide / 297;
  } else if (ratio == 841.0 / 594.0) {
    scale = shortSide / 594;
  } else if (ratio == 1189.0 / 841.0) {
    scale = shortSide / 841;
  }
  if (scale == 0) {
    double kept = 0;
    for (double side : {210.0, 297.0, 420.0, 594.0, 841.0}) {
      double factor = m / side;
      if (factor > 0.85 && factor < 1.2) kept = side;
    }
    if (kept == 0) throw Failure(err::kDivisionByZero);
    scale = shortSide / kept;
  }
  return scale;
}

Text stripNumber(const Text& text, VBool fromEnd) {
  Text t = trimSpaces(text);
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::size_t count = 0;
  if (fromEnd == kTrue) {
    while (count < t.size() && isDigit(t[t.size() - 1 - count])) ++count;
    return t.substr(0, t.size() - count);
  }
  while (count < t.size() && isDigit(t[count])) ++count;
  return t.substr(count);
}

}  // namespace vel::core
