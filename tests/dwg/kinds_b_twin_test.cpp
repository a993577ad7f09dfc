// Curves, planar fills, multi-line text and annotations read from each sample DWG against the
// same handles read from its DXF twin: every entity of these kinds in the twin must come out of
// the DWG with the same values for what the model interprets (reals to 1e-9 relative).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <map>
#include <sstream>

#include "dwg/dwg_fixtures.h"
#include "host/dwg/dwg_sections.h"
#include "host/dwg/dwg_to_dxf.h"
#include "host/dwg/kind_decoders_b.h"
#include "host/dxf/dxf_reader.h"

namespace vel::dwg {
namespace {

std::string gunzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return {};
  std::string out;
  char buf[1 << 16];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  gzclose(f);
  return out;
}

host::Drawing drawingOfDwg(const std::string& name) {
  std::string bytes = test::sample(name);
  DwgSections s = readDwgSections(bytes, name);
  DwgParts parts;
  parts.format.version = std::stoi(s.magic.substr(2));
  parts.maintenance = s.maintenanceVersion;
  parts.codePage = s.codePage;
  parts.header = s.header;
  parts.classes = s.classes;
  parts.handles = s.handles;
  parts.objects = s.objects;
  return dxf::readDxf(convertToDxf(parts).text, name);
}

// What the model keeps of an entity of these kinds, as reals and texts in a fixed order.
struct Values {
  std::vector<double> reals;
  std::vector<std::string> texts;
};

void add(Values& v, const host::Vec3& p) {
  v.reals.insert(v.reals.end(), {p.x, p.y, p.z});
}
void add(Values& v, const std::optional<host::Vec3>& p) {
  v.reals.push_back(p ? 1 : 0);
  if (p) add(v, *p);
}
void add(Values& v, const std::optional<double>& r) {
  v.reals.push_back(r ? 1 : 0);
  if (r) v.reals.push_back(*r);
}

std::optional<Values> valuesOf(const host::Entity& e) {
  Values v;
  v.texts.push_back(e.type.str());
  v.texts.push_back(e.layer.str());
  v.texts.push_back(e.linetype.str());
  v.reals.insert(v.reals.end(), {double(e.color.aci), double(e.color.rgb.value_or(0)),
                                 double(e.lineweight), e.linetypeScale, double(e.invisible)});
  bool mine = std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, host::Ellipse>) {
          add(v, d.center);
          add(v, d.majorAxis);
          v.reals.insert(v.reals.end(), {d.ratio, d.startParam, d.endParam});
        } else if constexpr (std::is_same_v<T, host::Spline>) {
          v.reals.insert(v.reals.end(), {double(d.flags), double(d.degree)});
          v.reals.insert(v.reals.end(), d.knots.begin(), d.knots.end());
          v.reals.insert(v.reals.end(), d.weights.begin(), d.weights.end());
          for (const auto& p : d.controlPoints) add(v, p);
          for (const auto& p : d.fitPoints) add(v, p);
        } else if constexpr (std::is_same_v<T, host::Solid>) {
          for (const auto& p : d.corners) add(v, p);
          v.reals.push_back(d.trace);
        } else if constexpr (std::is_same_v<T, host::Face3d>) {
          for (const auto& p : d.corners) add(v, p);
          v.reals.push_back(d.invisibleEdges);
        } else if constexpr (std::is_same_v<T, host::ConstructionLine>) {
          add(v, d.base);
          add(v, d.direction);
          v.reals.push_back(d.ray);
        } else if constexpr (std::is_same_v<T, host::MText>) {
          v.texts.insert(v.texts.end(), {d.text, d.style});
          add(v, d.insert);
          add(v, d.direction);
          v.reals.insert(v.reals.end(),
                         {d.height, d.width, double(d.attachment), d.rotation, d.lineSpacing});
        } else if constexpr (std::is_same_v<T, host::Dimension>) {
          v.texts.push_back(d.blockName);
          v.reals.push_back(d.type);
          add(v, d.definitionPoint);
          add(v, d.textMidpoint);
        } else if constexpr (std::is_same_v<T, host::Leader>) {
          v.texts.push_back(d.dimStyle);
          v.reals.insert(v.reals.end(), {double(d.arrowhead), double(d.pathType)});
          add(v, d.annotationHeight);
          add(v, d.annotationWidth);
          for (const auto& p : d.vertices) add(v, p);
          add(v, d.blockOffset);
          add(v, d.annotationOffset);
        } else if constexpr (std::is_same_v<T, host::Tolerance>) {
          v.texts.insert(v.texts.end(), {d.dimStyle, d.text});
          add(v, d.insert);
          add(v, d.direction);
        } else {
          return false;
        }
        return true;
      },
      e.data);
  if (!mine) return std::nullopt;
  return v;
}

std::map<host::Handle, Values> valuesByHandle(const host::Drawing& d) {
  std::map<host::Handle, Values> out;
  for (const auto& block : d.blocks)
    for (const auto& e : block->entities)
      if (auto v = valuesOf(*e)) out.emplace(e->handle, std::move(*v));
  return out;
}

// DXF text keeps a fixed number of decimals, so a value that is zero but for rounding (a cosine
// of 90 degrees) is compared with a floor, not relatively.
bool sameReal(double a, double b) {
  return std::abs(a - b) <= std::max(1e-9 * std::max(std::abs(a), std::abs(b)), 1e-12);
}

std::string differences(const Values& dwg, const Values& dxf) {
  std::ostringstream out;
  if (dwg.texts != dxf.texts) {
    out << "texts:";
    for (const auto& t : dwg.texts) out << " [" << t << "]";
    out << " vs";
    for (const auto& t : dxf.texts) out << " [" << t << "]";
  }
  bool same = dwg.reals.size() == dxf.reals.size();
  for (std::size_t i = 0; same && i < dwg.reals.size(); ++i)
    same = sameReal(dwg.reals[i], dxf.reals[i]);
  if (!same) {
    out << " reals:";
    for (double r : dwg.reals) out << ' ' << r;
    out << " vs";
    for (double r : dxf.reals) out << ' ' << r;
  }
  return out.str();
}

class KindsAgainstTwin : public ::testing::TestWithParam<const char*> {};

TEST_P(KindsAgainstTwin, EveryEntityOfTheseKindsMatchesItsTwin) {
  std::string version = GetParam();
  host::Drawing fromDwg = drawingOfDwg("sample_" + version + ".dwg");
  host::Drawing fromDxf =
      dxf::readDxf(gunzip(test::samplePath("sample_" + version + "_ascii.dxf.gz")), version);
  auto dwg = valuesByHandle(fromDwg);
  auto twin = valuesByHandle(fromDxf);
  ASSERT_FALSE(twin.empty());
  std::map<std::string, int> checked;
  for (const auto& [handle, expected] : twin) {
    auto it = dwg.find(handle);
    if (it == dwg.end()) {
      ADD_FAILURE() << version << ": " << expected.texts[0] << " " << std::hex << handle
                    << " missing from the DWG";
      continue;
    }
    EXPECT_EQ(differences(it->second, expected), "")
        << version << ": " << expected.texts[0] << " " << std::hex << handle;
    ++checked[expected.texts[0]];
  }
  // The samples hold every kind here but TRACE; each must have been compared.
  for (const char* kind : {"ELLIPSE", "SPLINE", "SOLID", "3DFACE", "RAY", "XLINE", "MTEXT",
                           "DIMENSION", "LEADER", "TOLERANCE"})
    EXPECT_GT(checked[kind], 0) << version << ": no " << kind << " compared";
}

INSTANTIATE_TEST_SUITE_P(Samples, KindsAgainstTwin,
                         ::testing::Values("AC1015", "AC1018", "AC1021", "AC1024", "AC1027",
                                           "AC1032"));

}  // namespace
}  // namespace vel::dwg
