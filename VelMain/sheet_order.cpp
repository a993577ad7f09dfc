/*
 * Splits "X;Y;MODE" into a SheetOrder. For example, " 1;0;4" gives xFlag false, yFlag true and
 * mode 4.
 */
#include "VelMain/sheet_order.h"

#include "vel/platform/text.h"

namespace vel::app {

std::optional<SheetOrder> parseSheetOrder(const std::string& text) {
  std::vector<Text> items = splitText(fromAnsi(text), u";");
  if (items.size() != 3) return std::nullopt;
  SheetOrder order;
  order.xFlag = toVBool(trimSpaces(items[0]) == u"0");
  order.yFlag = toVBool(trimSpaces(items[1]) == u"0");
  std::string mode = toUtf8(trimSpaces(items[2]));
  // MODE must be a single character, so "04" or "12" is refused.
  if (mode.size() != 1 || mode[0] < '1' || mode[0] > '4') return std::nullopt;
  order.mode = static_cast<Integer>(mode[0] - '0');
  return order;
}

}  // namespace vel::app
