#include "host/plot/render_pens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/plot/plot_style_table.h"
#include "vel/platform/ascii.h"

namespace vel::host {
namespace {

double scaleOf(const Affine& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

}  // namespace

PenResolver::PenResolver(const Drawing& drawing, const RenderSettings& settings)
    : d_(drawing), s_(settings) {
  std::string lwDefault = headerValue(d_, "$LWDEFAULT");
  if (!lwDefault.empty()) defaultLineweight_ = std::clamp(std::atoi(lwDefault.c_str()), 0, 211);
  std::string ltScale = headerValue(d_, "$LTSCALE");
  if (!ltScale.empty()) globalLinetypeScale_ = std::atof(ltScale.c_str());
  if (!(globalLinetypeScale_ > 0)) globalLinetypeScale_ = 1;
}

const Layer* PenResolver::layerOf(const Entity& e, const Inherited& in) const {
  if (in.layer && e.layer == "0") return in.layer;
  return findLayer(d_, e.layer);
}

bool PenResolver::plotted(const Entity& e, const Layer* layer) {
  if (!layer) return !ascii::equalsIgnoreCase(e.layer, "Defpoints");
  return layer->on && !layer->frozen && layer->plot &&
         !ascii::equalsIgnoreCase(layer->name, "Defpoints");
}

Color PenResolver::colorOf(const Entity& e, const Layer* layer, const Inherited& in) const {
  Color c = e.color;
  if (c.byBlock()) c = in.color;
  if (c.byLayer()) c = layer ? layer->color : Color{7, std::nullopt};
  if (!c.rgb) c.aci = std::abs(c.aci);
  if (c.aci < 1 || c.aci > 255) c.aci = 7;
  return c;
}

int PenResolver::lineweightOf(const Entity& e, const Layer* layer, const Inherited& in) const {
  int w = e.lineweight;
  if (w == lw::kByBlock) w = in.lineweight;
  if (w == lw::kByLayer) w = layer ? layer->lineweight : lw::kDefault;
  if (w < 0) w = defaultLineweight_;
  return w;
}

std::string PenResolver::linetypeOf(const Entity& e, const Layer* layer,
                                    const Inherited& in) const {
  if (ascii::equalsIgnoreCase(e.linetype, "ByBlock")) return in.linetype;
  if (ascii::equalsIgnoreCase(e.linetype, "ByLayer")) return layer ? layer->linetype : "Continuous";
  return e.linetype;
}

Inherited PenResolver::inside(const Entity& ref, const Layer* layer, const Inherited& in,
                              const Affine& toWorld) const {
  Inherited inner;
  inner.toWorld = toWorld;
  inner.layer = layer;
  inner.color = colorOf(ref, layer, in);
  inner.lineweight = lineweightOf(ref, layer, in);
  inner.linetype = linetypeOf(ref, layer, in);
  return inner;
}

PaperPen PenResolver::pen(const Entity& e, const Layer* layer, const Inherited& in,
                          const Affine& toWorld) const {
  Color c = colorOf(e, layer, in);
  double lwMm = lineweightOf(e, layer, in) / 100.0;
  Pen p = applyPlotStyle(s_.styles, c.aci >= 1 && c.aci <= 255 ? c.aci : 7, c.rgb, lwMm);
  PaperPen pen;
  pen.rgb = p.rgb;
  pen.widthMm = s_.lineweights ? std::max(p.lineweightMm, kThinnestLineMm) : kThinnestLineMm;
  pen.dashMm = dashes(e, layer, in, toWorld);
  return pen;
}

std::vector<double> PenResolver::dashes(const Entity& e, const Layer* layer, const Inherited& in,
                                        const Affine& toWorld) const {
  std::string name = linetypeOf(e, layer, in);
  const Linetype* lt = nullptr;
  for (const auto& t : d_.linetypes)
    if (ascii::equalsIgnoreCase(t.name, name)) lt = &t;
  if (!lt || lt->pattern.size() < 2) return {};
  double k = scaleOf(toWorld) * scaleOf(s_.toPaper) * e.linetypeScale * globalLinetypeScale_;
  std::vector<double> dash;
  double total = 0;
  for (double v : lt->pattern) {
    double len = std::abs(v) * k;
    total += len;
    // Dashes and gaps alternate on paper; a pattern of two dashes in a row merges them.
    bool on = v >= 0;
    if (dash.size() % 2 == (on ? 1u : 0u)) {
      if (dash.empty())
        dash.push_back(0);
      else
        dash.back() += len;
      if (!on) continue;
    }
    dash.push_back(len);
  }
  // A pattern finer than a tenth of a millimetre would plot as a solid line at great cost.
  if (total < 0.1 || dash.size() < 2) return {};
  if (dash.size() % 2) dash.push_back(0);
  return dash;
}

}  // namespace vel::host
