/*
 * Resolves a named dimension style into sizes by layering three sources: the unit default, then
 * the header's $DIM variables, then the style record's own tags, with DIMSCALE applied last.
 */
#include "host/drawing/dim_style.h"

#include <cstdlib>
#include <optional>

#include "vel/platform/text.h"

namespace vel::host {
namespace {

// Empty text, or text with no leading number, gives nothing. Characters after the number are
// ignored.
std::optional<double> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  return v;
}

std::optional<double> headerNumber(const Drawing& d, std::string_view name) {
  return number(headerValue(d, name));
}

const RawObject* findDimStyle(const Drawing& d, std::string_view name) {
  for (const auto& table : d.otherTables) {
    if (table.name != "DIMSTYLE") continue;
    // Only a record's first 2 tag is taken as its name; later ones are not compared.
    for (const auto& record : table.records)
      for (const auto& tag : record.preserved)
        if (tag.code == 2) {
          if (equalsIgnoreCase(fromUtf8(tag.value), fromUtf8(name))) return &record;
          break;
        }
  }
  return nullptr;
}

}  // namespace

DimStyleValues dimStyleValues(const Drawing& d, std::string_view name) {
  bool metric = headerValue(d, "$MEASUREMENT") == "1";
  double unitDefault = metric ? 2.5 : 0.18;
  std::optional<double> scale = headerNumber(d, "$DIMSCALE");
  std::optional<double> arrow = headerNumber(d, "$DIMASZ");
  std::optional<double> text = headerNumber(d, "$DIMTXT");
  DimStyleValues v;
  if (const RawObject* style = findDimStyle(d, name)) {
    for (const auto& tag : style->preserved) {
      // An unreadable style value clears the header's value, so the unit default applies instead.
      if (tag.code == 40) scale = number(tag.value);
      if (tag.code == 41) arrow = number(tag.value);
      if (tag.code == 140) text = number(tag.value);
      if (tag.code == 342) v.arrowBlock = parseHandle(tag.value).value_or(0);
      if (tag.code == 341) v.leaderArrowBlock = parseHandle(tag.value).value_or(0);
      if (tag.code == 340)  // DIMTXSTY, by handle
        for (const auto& s : d.textStyles)
          if (s.handle != 0 && s.handle == parseHandle(tag.value)) v.textStyle = s.name;
    }
  }
  // A DIMSCALE of 0 means "fit the viewport", which model space has none of.
  double k = scale && *scale > 0 ? *scale : 1;
  // Example: DIMASZ 0.18 with DIMSCALE 10 gives arrows of 1.8. In a metric drawing, a missing or
  // non-positive DIMTXT gives text of 2.5 × 10 = 25.
  v.arrowSize = (arrow && *arrow >= 0 ? *arrow : unitDefault) * k;  // 0: no arrowheads
  v.textHeight = (text && *text > 0 ? *text : unitDefault) * k;
  return v;
}

BlockPtr blockByRecord(const Drawing& d, Handle record) {
  // Handle 0 stands for no block, so it never matches.
  if (record == 0) return nullptr;
  for (const auto& b : d.blocks)
    if (b->blockRecord.handle == record) return b;
  return nullptr;
}

}  // namespace vel::host
