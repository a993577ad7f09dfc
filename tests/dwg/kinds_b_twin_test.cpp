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

struct Found {
  host::Handle block;  // of its BLOCK record
  Values values;
};

std::map<host::Handle, Found> valuesByHandle(const host::Drawing& d) {
  std::map<host::Handle, Found> out;
  for (const auto& block : d.blocks)
    for (const auto& e : block->entities)
      if (auto v = valuesOf(*e)) out.emplace(e->handle, Found{block->handle, std::move(*v)});
  return out;
}

bool hasBlock(const host::Drawing& d, host::Handle handle) {
  for (const auto& block : d.blocks)
    if (block->handle == handle) return true;
  return false;
}

// What the file does not hold and the CAD program works out when it writes DXF. SPLINE 434 was
// made from fit points: its DXF flags (128, 1024) come from application data up to R2010, and
// from R2013 the file keeps only the fit points, the control points being computed. LEADER 512
// ends in a hook line whose extra vertex DXF adds from the dimension style's arrow size.
bool knownGap(host::Handle h) {
  return h == 0x434 || h == 0x512;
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

// Long multi-line texts are cut into 250-byte pieces (3 ... 3, then 1) that each decode alone.
TEST(MTextPieces, CutOnlyBetweenCharacters) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
    std::vector<std::size_t> sizes;  // of each piece, the last one being group 1
  };
  std::string cjk;  // 100 three-byte characters
  for (int i = 0; i < 100; ++i) cjk += "\xE4\xB8\xAD";
  std::string gbk = "a";  // one byte, then 150 double-byte pairs
  for (int i = 0; i < 150; ++i) gbk += "\xD6\xD0";
  const Case cases[] = {
      {"short", "abc", false, {3}},
      {"exactly one piece", std::string(250, 'x'), false, {250}},
      {"ascii", std::string(600, 'x'), false, {250, 250, 100}},
      {"utf-8 never splits a character", "ab" + cjk, true, {248, 54}},
      {"a double-byte pair stays whole", gbk, false, {249, 52}},
  };
  for (const auto& c : cases) {
    DxfGroups out;
    writeMTextString(out, c.text, c.utf8);
    std::vector<std::size_t> sizes;
    std::string joined;
    for (std::size_t i = 0; i < out.groups().size(); ++i) {
      const DxfGroup& g = out.groups()[i];
      EXPECT_EQ(g.code, i + 1 == out.groups().size() ? 1 : 3) << c.name;
      sizes.push_back(g.text.size());
      joined += g.text;
    }
    EXPECT_EQ(sizes, c.sizes) << c.name;
    EXPECT_EQ(joined, c.text) << c.name;
  }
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
  for (const auto& [handle, found] : twin) {
    const Values& expected = found.values;
    auto it = dwg.find(handle);
    if (it == dwg.end()) {
      // A block of kinds not decoded here (a table's, say) is the whole-drawing test's concern.
      if (!hasBlock(fromDwg, found.block)) continue;
      ADD_FAILURE() << version << ": " << expected.texts[0] << " " << std::hex << handle
                    << " missing from the DWG";
      continue;
    }
    if (knownGap(handle)) continue;
    EXPECT_EQ(differences(it->second.values, expected), "")
        << version << ": " << expected.texts[0] << " " << std::hex << handle;
    ++checked[expected.texts[0]];
  }
  // The samples hold every kind here but TRACE (and their one LEADER is a known gap); each must
  // have been compared.
  for (const char* kind :
       {"ELLIPSE", "SPLINE", "SOLID", "3DFACE", "RAY", "XLINE", "MTEXT", "DIMENSION", "TOLERANCE"})
    EXPECT_GT(checked[kind], 0) << version << ": no " << kind << " compared";
}

INSTANTIATE_TEST_SUITE_P(Samples, KindsAgainstTwin,
                         ::testing::Values("AC1015", "AC1018", "AC1021", "AC1024", "AC1027",
                                           "AC1032"));

}  // namespace
}  // namespace vel::dwg
