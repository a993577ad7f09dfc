// How an entity is drawn, before its geometry: whether it plots at all, and its pen. Colour,
// lineweight and linetype come from the entity, else its layer (ByLayer), else the block
// reference that draws it (ByBlock); entities on layer "0" inside a block take the reference's
// layer. The colour then goes through the plot style table.
#pragma once

#include <string>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/plot/render_backend.h"
#include "host/plot/render_frontend.h"

namespace vel::host {

// What an entity inherits from the block reference that draws it.
struct Inherited {
  Affine toWorld;                 // block coordinates to world
  const Layer* layer = nullptr;   // the reference's layer, for entities on layer "0"
  Color color{7, std::nullopt};   // for ByBlock
  int lineweight = lw::kDefault;  // for ByBlock
  std::string linetype = "Continuous";
};

class PenResolver {
 public:
  PenResolver(const Drawing& drawing, const RenderSettings& settings);

  const Layer* layerOf(const Entity& e, const Inherited& in) const;
  // Off, frozen and no-plot layers stay off the sheet, and Defpoints never plots, also when the
  // drawing's layer table does not list it.
  static bool plotted(const Entity& e, const Layer* layer);

  // What a block reference's contents inherit from it.
  Inherited inside(const Entity& ref, const Layer* layer, const Inherited& in,
                   const Affine& toWorld) const;

  // `toWorld` maps the entity's coordinates: a linetype's dashes grow with it.
  PaperPen pen(const Entity& e, const Layer* layer, const Inherited& in,
               const Affine& toWorld) const;

 private:
  Color colorOf(const Entity& e, const Layer* layer, const Inherited& in) const;
  int lineweightOf(const Entity& e, const Layer* layer, const Inherited& in) const;
  std::string linetypeOf(const Entity& e, const Layer* layer, const Inherited& in) const;
  std::vector<double> dashes(const Entity& e, const Layer* layer, const Inherited& in,
                             const Affine& toWorld) const;

  const Drawing& d_;
  const RenderSettings& s_;
  int defaultLineweight_ = 25;
  double globalLinetypeScale_ = 1;
};

}  // namespace vel::host
