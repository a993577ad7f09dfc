#include "host/plot/plot_style_table.h"

#include <algorithm>
#include <cmath>

#include "host/plot/aci_palette.h"

namespace vel::host {
namespace {

constexpr int kStyleCount = 255;

std::uint32_t pack(double r, double g, double b) noexcept {
  auto channel = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
  };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

double red(std::uint32_t c) noexcept {
  return (c >> 16) & 0xFF;
}
double green(std::uint32_t c) noexcept {
  return (c >> 8) & 0xFF;
}
double blue(std::uint32_t c) noexcept {
  return c & 0xFF;
}

// Luma of the television weights, the grey that keeps a colour's lightness.
std::uint32_t toGray(std::uint32_t c) noexcept {
  double y = 0.299 * red(c) + 0.587 * green(c) + 0.114 * blue(c);
  return pack(y, y, y);
}

// Screening lays less ink: the colour moves towards the paper's white.
std::uint32_t screened(std::uint32_t c, int screen) noexcept {
  double ink = std::clamp(screen, 0, 100) / 100.0;
  auto mix = [ink](double v) { return v * ink + 255.0 * (1.0 - ink); };
  return pack(mix(red(c)), mix(green(c)), mix(blue(c)));
}

const PlotStyle* styleFor(const PlotStyleTable& table, int aci) noexcept {
  if (table.colorDependent) {
    if (aci < 1 || aci > kStyleCount) aci = 7;
    auto i = static_cast<std::size_t>(aci - 1);
    return i < table.styles.size() ? &table.styles[i] : nullptr;
  }
  for (const auto& s : table.styles)
    if (s.name == "Normal") return &s;
  return nullptr;
}

}  // namespace

const std::vector<double>& standardLineweightsMm() {
  static const std::vector<double> list = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                           0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                           0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};
  return list;
}

PlotStyleTable newColorDependentTable() {
  PlotStyleTable t;
  t.colorDependent = true;
  t.lineweightsMm = standardLineweightsMm();
  t.styles.resize(kStyleCount);
  for (int i = 0; i < kStyleCount; ++i) {
    t.styles[static_cast<std::size_t>(i)].name = "Color_" + std::to_string(i + 1);
    t.styles[static_cast<std::size_t>(i)].localizedName =
        t.styles[static_cast<std::size_t>(i)].name;
  }
  return t;
}

PlotStyleTable newNamedTable() {
  PlotStyleTable t;
  t.colorDependent = false;
  t.lineweightsMm = standardLineweightsMm();
  PlotStyle normal;
  normal.name = normal.localizedName = "Normal";
  t.styles.push_back(std::move(normal));
  return t;
}

std::optional<std::uint32_t> decodePlotStyleColor(std::int32_t color,
                                                  std::optional<std::int32_t> modeColor) noexcept {
  auto raw = static_cast<std::uint32_t>(modeColor.value_or(color));
  if (raw == 0xFFFFFFFFu || raw == 0xC3FFFFFFu) return std::nullopt;
  std::uint32_t kind = raw >> 24;
  if (kind == 0xC2 || kind == 0xC3) return raw & 0xFFFFFFu;
  return std::nullopt;
}

Pen applyPlotStyle(const PlotStyleTable* table, int effectiveAci,
                   std::optional<std::uint32_t> trueColor, double objectLineweightMm) {
  Pen pen{trueColor ? *trueColor : aciToPaperRgb(effectiveAci), objectLineweightMm};
  const PlotStyle* style = table ? styleFor(*table, effectiveAci) : nullptr;
  if (!style) return pen;

  if (style->rgb) pen.rgb = *style->rgb;
  if (style->grayscale()) pen.rgb = toGray(pen.rgb);
  if (style->screen < 100) pen.rgb = screened(pen.rgb, style->screen);
  if (style->lineweight > 0 &&
      static_cast<std::size_t>(style->lineweight) < table->lineweightsMm.size())
    pen.lineweightMm = table->lineweightsMm[static_cast<std::size_t>(style->lineweight)];
  return pen;
}

}  // namespace vel::host
