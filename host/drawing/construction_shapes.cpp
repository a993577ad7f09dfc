/*
 * Turns wipeouts, multilines, 3D faces and polyline meshes into plain points and segments in the
 * entity's coordinates. A multiline's shape is built in two steps: mlineStyleOf finds its
 * MLINESTYLE object among the drawing's raw objects and parseStyle reads it, then mlineShape
 * places each element along every vertex's miter and picks the caps. The two mesh functions both
 * index into the list that meshPoints gives.
 */
#include "host/drawing/construction_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "vel/platform/text.h"

namespace vel::host {
namespace {

Vec3 plus(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 times(const Vec3& a, double k) {
  return {a.x * k, a.y * k, a.z * k};
}

// The last value of `code` in an object's tags, if any.
std::optional<std::string> lastValue(const PreservedTags& tags, int code) {
  std::optional<std::string> found;
  for (const auto& t : tags)
    if (t.code == code) found = std::string(t.value);
  return found;
}

// Reads tags only up to the first 1001 tag. The last 70 gives the flags, and each 49 adds an
// offset in order. The default offsets are cleared first so that a style's own 49s replace them,
// and they are restored when the style has none.
MLineStyle parseStyle(const RawObject& o) {
  MLineStyle s;
  s.offsets.clear();
  for (const auto& t : o.preserved) {
    if (t.code == 1001) break;
    if (t.code == 70) s.flags = std::atoi(std::string(t.value).c_str());
    if (t.code == 49) s.offsets.push_back(std::strtod(std::string(t.value).c_str(), nullptr));
  }
  if (s.offsets.empty()) s.offsets = MLineStyle{}.offsets;
  return s;
}

}  // namespace

std::vector<Vec3> wipeoutOutline(const Wipeout& w) {
  std::vector<Vec3> pixels = w.boundary;
  // Boundary points are in pixels. Fewer than two points give the whole image: the outer corners
  // of its first and last pixels.
  if (pixels.size() < 2) pixels = {{-0.5, -0.5, 0}, {w.pixelsWide - 0.5, w.pixelsHigh - 0.5, 0}};
  if (pixels.size() == 2) {
    Vec3 a = pixels[0], b = pixels[1];
    pixels = {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
  }
  // A closing corner that repeats the first is dropped, but only when at least three corners
  // remain.
  if (pixels.size() > 3 && pixels.front() == pixels.back()) pixels.pop_back();
  // Pixel (0, 0) is the top left one, its centre half a pixel in from the image's corner.
  std::vector<Vec3> out;
  out.reserve(pixels.size());
  // Pixel x maps to u·(x+0.5), and y is flipped so that rows run down along v. For a 10×8 image,
  // (-0.5, -0.5) lands at insert + 8v and (9.5, 7.5) at insert + 10u.
  for (const auto& p : pixels)
    out.push_back(
        plus(plus(w.insert, times(w.u, p.x + 0.5)), times(w.v, w.pixelsHigh - 0.5 - p.y)));
  return out;
}

// The first WIPEOUTVARIABLES object that has a 70 tag decides, and only the value 1 plots.
bool wipeoutFramesPlot(const Drawing& d) {
  for (const auto& o : d.objects)
    if (o.type == "WIPEOUTVARIABLES")
      if (std::optional<std::string> frame = lastValue(o.preserved, 70))
        return std::atoi(frame->c_str()) == 1;
  return true;
}

MLineStyle mlineStyleOf(const Drawing& d, const MLine& m) {
  std::optional<Handle> handle = parseHandle(m.styleHandle);
  const RawObject* byName = nullptr;
  for (const auto& o : d.objects) {
    if (o.type != "MLINESTYLE") continue;
    // A nonzero handle match wins at once, even over a name match seen earlier. The first name
    // match, compared without case, is kept in case no handle matches.
    if (handle && *handle != 0 && o.handle == *handle) return parseStyle(o);
    std::optional<std::string> name = lastValue(o.preserved, 2);
    if (!byName && name && equalsIgnoreCase(fromUtf8(*name), fromUtf8(m.styleName))) byName = &o;
  }
  return byName ? parseStyle(*byName) : MLineStyle{};
}

MLineShape mlineShape(const Drawing& d, const MLine& m) {
  MLineStyle style = mlineStyleOf(d, m);
  MLineShape shape;
  shape.closed = m.closed();
  // The vertices' parameters are what the file says was drawn: they decide how many elements
  // there are when the style cannot be found or disagrees.
  std::vector<double> offsets = style.offsets;
  // Truncates the offsets to the first vertex's parameter count, or pads them with zeros.
  if (!m.vertices.empty() && !m.vertices[0].elementParams.empty())
    offsets.resize(m.vertices[0].elementParams.size(), 0.0);
  auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
  // Justification puts the vertices on the top (0) or bottom (2) element.
  double shift = m.justification == 0 ? *hi : m.justification == 2 ? *lo : 0;
  // Example: offsets {0.5, -0.5}, justification 0 and scale 2 give shift 0.5. Element 0 then lies
  // on the vertices and element 1 at -2 along the miter, unless the vertex carries its own
  // parameter.
  auto along = [&](const MLineVertex& v, std::size_t k) {
    return k < v.elementParams.size() && !v.elementParams[k].empty()
               ? v.elementParams[k][0]
               : m.scale * (offsets[k] - shift);
  };
  shape.elements.resize(offsets.size());
  for (const auto& v : m.vertices)
    for (std::size_t k = 0; k < offsets.size(); ++k)
      shape.elements[k].push_back(plus(v.point, times(v.miter, along(v, k))));
  // The outermost elements, by where they lie at the first vertex.
  if (!m.vertices.empty()) {
    // top and bottom start at element 0. They move only to elements lying further out at the first
    // vertex.
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      if (along(m.vertices[0], k) < along(m.vertices[0], shape.bottom)) shape.bottom = k;
      if (along(m.vertices[0], k) > along(m.vertices[0], shape.top)) shape.top = k;
    }
  }
  if (!shape.closed && m.vertices.size() >= 2) {
    // The multiline's flags 4 and 8 suppress the start and end caps that the style asks for.
    bool start = !(m.flags & 4), end = !(m.flags & 8);
    shape.startLine = start && (style.flags & MLineStyle::kStartLine);
    shape.startRound = start && (style.flags & MLineStyle::kStartRound);
    shape.endLine = end && (style.flags & MLineStyle::kEndLine);
    shape.endRound = end && (style.flags & MLineStyle::kEndRound);
  }
  return shape;
}

std::vector<Segment> faceEdges(const Face3d& f) {
  std::vector<Segment> out;
  for (int k = 0; k < 4; ++k) {
    const Vec3 &a = f.corners[k], &b = f.corners[(k + 1) % 4];
    // Bit k hides the edge from corner k to corner k+1, and edge 3 closes back to corner 0.
    if (!(f.invisibleEdges & (1 << k)) && !(a == b)) out.push_back({a, b});
  }
  return out;
}

std::vector<Vec3> meshPoints(const Polyline& p) {
  std::vector<Vec3> out;
  for (const auto& v : p.vertices)
    if (!v.faceRecord()) out.push_back(v.point);
  return out;
}

std::vector<Segment> polyfaceEdges(const Polyline& p) {
  std::vector<Vec3> points = meshPoints(p);
  const int count = static_cast<int>(points.size());
  std::set<std::pair<int, int>> drawn;
  std::vector<Segment> out;
  for (const auto& v : p.vertices) {
    if (!v.faceRecord()) continue;
    std::vector<int> corners;
    // Indices are one-based into meshPoints, and 0 marks an unused corner.
    for (int index : v.faceIndices)
      if (index != 0) corners.push_back(index);
    if (corners.size() < 2) continue;
    for (std::size_t k = 0; k < corners.size(); ++k) {
      // A negative index hides the edge that starts at it.
      int from = corners[k], to = std::abs(corners[(k + 1) % corners.size()]);
      if (from < 0 || from > count || to > count || from == to) continue;
      // Each edge is kept once, whichever way it runs. A hidden edge records nothing, so another
      // face can still draw it.
      if (!drawn.insert({std::min(from, to), std::max(from, to)}).second) continue;
      out.push_back({points[from - 1], points[to - 1]});
    }
  }
  return out;
}

std::vector<MeshLine> polygonMeshLines(const Polyline& p) {
  std::vector<Vec3> points = meshPoints(p);
  // Without meshN, every point forms one row. Example: 12 points with meshN 4 give 3 rows of 4 and
  // 4 columns of 3. Points past whole rows, or past meshM rows, are ignored.
  std::size_t n = p.meshN > 0 ? static_cast<std::size_t>(p.meshN) : points.size();
  if (n == 0) return {};
  std::size_t m = points.size() / n;
  if (p.meshM > 0) m = std::min(m, static_cast<std::size_t>(p.meshM));
  std::vector<MeshLine> out;
  for (std::size_t row = 0; row < m; ++row) {
    // Flag 32 closes each row, and flag 1 closes each column.
    MeshLine line{{}, (p.flags & 32) != 0};
    for (std::size_t col = 0; col < n; ++col) line.points.push_back(points[row * n + col]);
    out.push_back(std::move(line));
  }
  for (std::size_t col = 0; col < n; ++col) {
    MeshLine line{{}, (p.flags & 1) != 0};
    for (std::size_t row = 0; row < m; ++row) line.points.push_back(points[row * n + col]);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace vel::host
