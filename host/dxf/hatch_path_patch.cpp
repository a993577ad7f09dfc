#include "host/dxf/hatch_path_patch.h"

#include <algorithm>

#include "host/dxf/tag_writer.h"
#include "host/dxf/values.h"

namespace vel::dxf {
namespace {

using namespace vel::host;

// Walks the paths as the reader's HatchReader does, tag by expected tag, writing instead of
// reading. A value is rewritten only when the number differs, so untouched ones keep their bytes.
class PathWriter {
 public:
  PathWriter(Tags& t, std::size_t begin, std::size_t end) : t_(t), i_(begin), end_(end) {}

  void paths(const std::vector<HatchPath>& paths) {
    std::size_t n = count(91);
    for (std::size_t k = 0; k < n && k < paths.size() && more(); ++k) path(paths[k]);
  }

  // The pattern lines follow the paths and the pattern's own fields.
  void patternLines(const std::vector<HatchPatternLine>& lines) {
    while (more() && t_[i_].code != 78 && t_[i_].code != 98 && t_[i_].code != 450) ++i_;
    std::size_t n = count(78);
    for (std::size_t k = 0; k < n && k < lines.size() && at(53); ++k) {
      const HatchPatternLine& l = lines[k];
      ++i_;
      real(43, l.base.x);
      real(44, l.base.y);
      real(45, l.offset.x);
      real(46, l.offset.y);
      std::size_t dashes = count(79);
      for (std::size_t d = 0; d < dashes && at(49); ++d)
        if (d < l.dashes.size())
          real(49, l.dashes[d]);
        else
          ++i_;
    }
  }

 private:
  bool more() const { return i_ < end_; }
  bool at(int code) const { return more() && t_[i_].code == code; }
  std::int64_t integer(int code) { return at(code) ? parseInteger(t_[i_++].value).value_or(0) : 0; }
  std::size_t count(int code) {
    return static_cast<std::size_t>(std::max<std::int64_t>(0, integer(code)));
  }
  void real(int code, double v) {
    if (!at(code)) return;
    if (parseReal(t_[i_].value) != v) t_[i_].value = formatReal(v);
    ++i_;
  }
  void skip(int code) {
    if (at(code)) ++i_;
  }
  void xy(int code, double x, double y) {
    real(code, x);
    real(code + 10, y);
  }
  void xy(int code, const Vec3& p) { xy(code, p.x, p.y); }

  void path(const HatchPath& p) {
    integer(92);
    if (p.isPolyline()) {
      bool bulges = integer(72) != 0;
      integer(73);
      std::size_t n = count(93);
      for (std::size_t k = 0; k < n && k < p.vertices.size() && at(10); ++k) {
        xy(10, p.vertices[k].x, p.vertices[k].y);
        if (bulges) real(42, p.vertices[k].bulge);
      }
    } else {
      std::size_t n = count(93);
      for (std::size_t k = 0; k < n && k < p.edges.size() && at(72); ++k) edge(p.edges[k]);
    }
    std::size_t sources = count(97);
    for (std::size_t k = 0; k < sources && at(330); ++k) ++i_;
  }

  void edge(const HatchEdge& e) {
    switch (integer(72)) {
      case 1:
        xy(10, e.start);
        xy(11, e.end);
        break;
      case 2:
        xy(10, e.center);
        real(40, e.radius);
        real(50, e.startAngle);
        real(51, e.endAngle);
        integer(73);
        break;
      case 3:
        xy(10, e.center);
        xy(11, e.majorAxis);
        real(40, e.ratio);
        real(50, e.startAngle);
        real(51, e.endAngle);
        integer(73);
        break;
      default: {
        integer(94);
        bool rational = integer(73) != 0;
        integer(74);
        std::size_t knots = count(95);
        std::size_t points = count(96);
        for (std::size_t k = 0; k < knots && at(40); ++k) ++i_;
        for (std::size_t k = 0; k < points && at(10); ++k) {
          if (k < e.controlPoints.size()) {
            xy(10, e.controlPoints[k]);
          } else {
            skip(10);
            skip(20);
          }
          if (rational) skip(42);
        }
        break;  // fit points and tangents: the model does not hold them
      }
    }
  }

  Tags& t_;
  std::size_t i_, end_;
};

}  // namespace

void patchHatchPaths(Tags& tags, const Hatch& hatch) {
  // The paths start at the first 91 of AcDbHatch (of the whole record in files without
  // subclass markers) and end at the next subclass marker or extended data.
  std::size_t begin = 0, end = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 100 && tags[i].value == "AcDbHatch") {
      begin = i + 1;
      break;
    }
  for (std::size_t i = begin; i < tags.size(); ++i)
    if (tags[i].code == 100 || tags[i].code == 1001 || tags[i].code == 101) {
      end = i;
      break;
    }
  for (std::size_t i = begin; i < end; ++i)
    if (tags[i].code == 91) {
      PathWriter w(tags, i, end);
      w.paths(hatch.paths);
      w.patternLines(hatch.patternLines);
      return;
    }
}

}  // namespace vel::dxf
