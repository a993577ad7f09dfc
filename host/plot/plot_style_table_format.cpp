#include "host/plot/plot_style_table_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <map>

#include "host/dxf/values.h"
#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

constexpr std::size_t kStyleCount = 255;
// Lineweight lists hold a few dozen entries; an index far beyond is damage, not a table.
constexpr std::int64_t kMaxLineweightIndex = 1023;

// Reads the items of one text, naming the file and the item's line when one is wrong.
class Reader {
 public:
  explicit Reader(std::string_view fileName) : fileName_(fileName) {}

  [[noreturn]] void fail(const PlotStyleTextNode& n, const Text& what) const {
    failPlotStyleTable(fileName_, n.line, u"“" + fromUtf8(n.key) + u"” " + what);
  }

  void requireValue(const PlotStyleTextNode& n) const {
    if (n.isBlock) fail(n, u"应为 键=值，不是块");
  }
  void requireBlock(const PlotStyleTextNode& n) const {
    if (!n.isBlock) fail(n, u"应为块");
  }

  std::string string(const PlotStyleTextNode& n) const {
    requireValue(n);
    return std::string(stringValue(n.value));
  }

  std::int64_t integer(const PlotStyleTextNode& n, std::int64_t lo, std::int64_t hi) const {
    requireValue(n);
    auto v = dxf::parseInteger(n.value);
    if (!v) fail(n, u"的值不是整数: “" + fromUtf8(n.value) + u"”");
    if (*v < lo || *v > hi) fail(n, u"的值超出范围: " + fromUtf8(n.value));
    return *v;
  }
  int integer(const PlotStyleTextNode& n) const {
    return static_cast<int>(integer(n, INT_MIN, INT_MAX));
  }
  // Colour numbers are signed 32-bit; some writers put them unsigned.
  std::int32_t colour(const PlotStyleTextNode& n) const {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(integer(n, INT32_MIN, static_cast<std::int64_t>(UINT32_MAX))));
  }

  double real(const PlotStyleTextNode& n) const {
    requireValue(n);
    auto v = dxf::parseReal(n.value);
    if (!v) fail(n, u"的值不是数值: “" + fromUtf8(n.value) + u"”");
    return *v;
  }

  bool boolean(const PlotStyleTextNode& n) const {
    requireValue(n);
    std::string v = ascii::toUpper(n.value);
    if (v == "TRUE") return true;
    if (v == "FALSE") return false;
    fail(n, u"的值应为 TRUE 或 FALSE: “" + fromUtf8(n.value) + u"”");
  }

  // A block named by a number: a style or a lineweight entry.
  std::int64_t index(const PlotStyleTextNode& n, std::int64_t hi) const {
    auto v = dxf::parseInteger(n.key);
    if (!v || *v < 0 || *v > hi) fail(n, u"不是有效的编号");
    return *v;
  }

 private:
  std::string_view fileName_;
};

PlotStyle readStyle(const Reader& r, const PlotStyleTextNode& block, PlotStyle s) {
  r.requireBlock(block);
  for (const auto& n : block.children) {
    const std::string& k = n.key;
    if (k == "name")
      s.name = r.string(n);
    else if (k == "localized_name")
      s.localizedName = r.string(n);
    else if (k == "description")
      s.description = r.string(n);
    else if (k == "color")
      s.colorValue = r.colour(n);
    else if (k == "mode_color")
      s.modeColorValue = r.colour(n);
    else if (k == "color_policy")
      s.colorPolicy = r.integer(n);
    else if (k == "physical_pen_number")
      s.physicalPenNumber = r.integer(n);
    else if (k == "virtual_pen_number")
      s.virtualPenNumber = r.integer(n);
    else if (k == "screen")
      s.screen = r.integer(n);
    else if (k == "linepattern_size")
      s.linepatternSize = r.real(n);
    else if (k == "linetype")
      s.linetype = r.integer(n);
    else if (k == "adaptive_linetype")
      s.adaptiveLinetype = r.boolean(n);
    else if (k == "lineweight")
      s.lineweight = r.integer(n);
    else if (k == "fill_style")
      s.fillStyle = r.integer(n);
    else if (k == "end_style")
      s.endStyle = r.integer(n);
    else if (k == "join_style")
      s.joinStyle = r.integer(n);
    else
      s.extra.push_back(n);
  }
  s.rgb = decodePlotStyleColor(s.colorValue, s.modeColorValue);
  return s;
}

std::vector<PlotStyle> readColorStyles(const Reader& r, const PlotStyleTextNode& block) {
  std::vector<PlotStyle> styles = newColorDependentTable().styles;
  for (const auto& n : block.children) {
    auto i = static_cast<std::size_t>(r.index(n, kStyleCount - 1));
    styles[i] = readStyle(r, n, std::move(styles[i]));
  }
  return styles;
}

std::vector<PlotStyle> readNamedStyles(const Reader& r, const PlotStyleTextNode& block) {
  std::map<std::int64_t, PlotStyle> byIndex;
  for (const auto& n : block.children) byIndex[r.index(n, INT_MAX)] = readStyle(r, n, PlotStyle{});
  std::vector<PlotStyle> styles;
  for (auto& [i, s] : byIndex) styles.push_back(std::move(s));
  return styles;
}

std::vector<double> readLineweights(const Reader& r, const PlotStyleTextNode& block) {
  std::vector<double> mm;
  for (const auto& n : block.children) {
    auto i = static_cast<std::size_t>(r.index(n, kMaxLineweightIndex));
    double v = r.real(n);
    if (v < 0) r.fail(n, u"的线宽为负数");
    if (mm.size() <= i) mm.resize(i + 1, 0.0);
    mm[i] = v;
  }
  return mm;
}

// Shortest text that reads back as the same number, with at least minDecimals decimals, as the
// format writes "1.0" and "0.25".
std::string formatReal(double v, int minDecimals) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0");
  std::size_t dot = s.find('.');
  if (dot == std::string::npos) {
    dot = s.size();
    s += '.';
  }
  while (static_cast<int>(s.size() - dot - 1) < minDecimals) s += '0';
  if (s.back() == '.') s.pop_back();
  return s;
}

PlotStyleTextNode item(std::string key, std::string value) {
  PlotStyleTextNode n;
  n.key = std::move(key);
  n.value = std::move(value);
  return n;
}
// A string value runs to the end of its line and the text to its NUL: neither may occur inside.
PlotStyleTextNode str(std::string key, const std::string& value) {
  std::string v = '"' + value;
  std::replace_if(
      v.begin(), v.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
  return item(std::move(key), std::move(v));
}
PlotStyleTextNode num(std::string key, long long value) {
  return item(std::move(key), std::to_string(value));
}
PlotStyleTextNode boolean(std::string key, bool value) {
  return item(std::move(key), value ? "TRUE" : "FALSE");
}
PlotStyleTextNode block(std::string key) {
  PlotStyleTextNode n;
  n.key = std::move(key);
  n.isBlock = true;
  return n;
}

PlotStyleTextNode styleBlock(std::size_t index, const PlotStyle& s) {
  PlotStyleTextNode b = block(std::to_string(index));
  auto& c = b.children;
  c.push_back(str("name", s.name));
  c.push_back(str("localized_name", s.localizedName));
  c.push_back(str("description", s.description));
  // Numbers read from the file go back as they were while they still say the same colour.
  std::int32_t color = s.colorValue;
  std::optional<std::int32_t> mode = s.modeColorValue;
  if (decodePlotStyleColor(color, mode) != s.rgb) {
    if (s.rgb) {
      color = static_cast<std::int32_t>(0xC2000000u | (*s.rgb & 0xFFFFFFu));
      mode = color;
    } else {
      color = -1;
      mode.reset();
    }
  }
  c.push_back(num("color", color));
  if (mode) c.push_back(num("mode_color", *mode));
  c.push_back(num("color_policy", s.colorPolicy));
  c.push_back(num("physical_pen_number", s.physicalPenNumber));
  c.push_back(num("virtual_pen_number", s.virtualPenNumber));
  c.push_back(num("screen", s.screen));
  c.push_back(item("linepattern_size", formatReal(s.linepatternSize, 1)));
  c.push_back(num("linetype", s.linetype));
  c.push_back(boolean("adaptive_linetype", s.adaptiveLinetype));
  c.push_back(num("lineweight", s.lineweight));
  c.push_back(num("fill_style", s.fillStyle));
  c.push_back(num("end_style", s.endStyle));
  c.push_back(num("join_style", s.joinStyle));
  c.insert(c.end(), s.extra.begin(), s.extra.end());
  return b;
}

}  // namespace

PlotStyleTable tableFromText(std::string_view text, std::string_view fileName, bool headerSaysCtb) {
  Reader r(fileName);
  PlotStyleTable t;
  t.colorDependent = headerSaysCtb;
  const PlotStyleTextNode* styles = nullptr;
  const PlotStyleTextNode* lineweights = nullptr;
  std::vector<PlotStyleTextNode> nodes = parsePlotStyleText(text, fileName);
  for (const auto& n : nodes) {
    const std::string& k = n.key;
    if (k == "description")
      t.description = r.string(n);
    else if (k == "aci_table_available")
      t.colorDependent = r.boolean(n);
    else if (k == "scale_factor")
      t.scaleFactor = r.real(n);
    else if (k == "apply_factor")
      t.applyFactor = r.boolean(n);
    else if (k == "custom_lineweight_display_units")
      t.lineweightDisplayUnits = r.integer(n);
    else if (k == "plot_style")
      styles = &n;
    else if (k == "custom_lineweight_table")
      lineweights = &n;
    else
      t.extra.push_back(n);
  }
  // Every table has its styles block; text without one is something else.
  if (!styles) failPlotStyleTable(fileName, 0, u"缺少 “plot_style” 块");
  r.requireBlock(*styles);
  if (lineweights) r.requireBlock(*lineweights);
  t.styles = t.colorDependent ? readColorStyles(r, *styles) : readNamedStyles(r, *styles);
  t.lineweightsMm = lineweights ? readLineweights(r, *lineweights) : standardLineweightsMm();
  return t;
}

std::string tableToText(const PlotStyleTable& t) {
  std::vector<PlotStyleTextNode> top;
  top.push_back(str("description", t.description));
  top.push_back(boolean("aci_table_available", t.colorDependent));
  top.push_back(item("scale_factor", formatReal(t.scaleFactor, 1)));
  top.push_back(boolean("apply_factor", t.applyFactor));
  top.push_back(num("custom_lineweight_display_units", t.lineweightDisplayUnits));

  // The table's editor lists a colour-dependent table's colours from aci_table.
  bool hasAciTable = std::any_of(t.extra.begin(), t.extra.end(),
                                 [](const PlotStyleTextNode& n) { return n.key == "aci_table"; });
  if (t.colorDependent && !hasAciTable) {
    PlotStyleTextNode aci = block("aci_table");
    for (std::size_t i = 0; i < t.styles.size(); ++i)
      aci.children.push_back(str(std::to_string(i), "Color_" + std::to_string(i + 1)));
    top.push_back(std::move(aci));
  }
  top.insert(top.end(), t.extra.begin(), t.extra.end());

  PlotStyleTextNode styles = block("plot_style");
  for (std::size_t i = 0; i < t.styles.size(); ++i)
    styles.children.push_back(styleBlock(i, t.styles[i]));
  top.push_back(std::move(styles));

  PlotStyleTextNode lw = block("custom_lineweight_table");
  for (std::size_t i = 0; i < t.lineweightsMm.size(); ++i)
    lw.children.push_back(item(std::to_string(i), formatReal(t.lineweightsMm[i], 2)));
  top.push_back(std::move(lw));

  std::string out;
  writePlotStyleText(out, top);
  return out;
}

}  // namespace vel::host
