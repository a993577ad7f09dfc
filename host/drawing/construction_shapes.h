// The lines and outlines that masks (WIPEOUT), multilines, 3D faces and meshes show, in the
// entity's own coordinates. The host's boxes and the plot take them from here, so a plot stays
// inside the box the host reports.
#pragma once

#include <cstddef>
#include <vector>

#include "host/drawing/drawing.h"

namespace vel::host {

struct Segment {
  Vec3 a, b;
};

// A wipeout's clip boundary as a polygon (not repeating its first corner): a two-corner boundary
// is the rectangle they span, none at all the whole image.
std::vector<Vec3> wipeoutOutline(const Wipeout& w);
// Whether wipeout frames plot: the drawing's WIPEOUTVARIABLES object (70: 0 off, 1 on, 2 shown
// but not plotted); without one, frames plot.
bool wipeoutFramesPlot(const Drawing& d);

// A multiline style (MLINESTYLE object): 70 flags and the element offsets 49.
struct MLineStyle {
  static constexpr int kStartLine = 16, kStartRound = 64, kEndLine = 256, kEndRound = 1024;
  int flags = 0;
  std::vector<double> offsets{0.5, -0.5};  // STANDARD's
};
// The style by the handle 340, else by the name 2, else STANDARD's defaults.
MLineStyle mlineStyleOf(const Drawing& d, const MLine& m);

struct MLineShape {
  std::vector<std::vector<Vec3>> elements;  // one polyline per element, through every vertex
  bool closed = false;
  std::size_t top = 0, bottom = 0;  // the outermost elements, which the caps join
  bool startLine = false, startRound = false, endLine = false, endRound = false;
};
// Each element lies at its offset along each vertex's miter: the first of the vertex's element
// parameters, or where a vertex has none, the style's offset under the scale and justification.
MLineShape mlineShape(const Drawing& d, const MLine& m);

// The visible edges of a 3D face (a triangle's repeated corner gives no edge).
std::vector<Segment> faceEdges(const Face3d& f);
// The visible edges of a polyface mesh's faces, each shared edge once.
std::vector<Segment> polyfaceEdges(const Polyline& p);

struct MeshLine {
  std::vector<Vec3> points;
  bool closed = false;
};
// A polygon mesh's grid: a line along each of its M rows and N columns.
std::vector<MeshLine> polygonMeshLines(const Polyline& p);

// The points of a polyface (its face records excluded) or of a polygon mesh.
std::vector<Vec3> meshPoints(const Polyline& p);

}  // namespace vel::host
