// Each sample DWG against the DXF the CAD program saved from the same drawing (handles match):
// every record of a kind the DWG reader decodes must come out with the same interpreted values.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "drawing_facts.h"
#include "host/dwg/dwg_reader.h"
#include "host/dwg/dwg_sections.h"
#include "host/dwg/object_map.h"
#include "host/dxf/dxf_reader.h"

namespace vel::dwg {
namespace {

std::string fixture(const std::string& name) {
  return std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dwg/" + name;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string gunzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  std::string out;
  if (!f) return out;
  char buf[65536];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  gzclose(f);
  return out;
}

// The kinds the reader decodes; the others are left out with a warning and only listed here.
const std::set<std::string> kDecodedKinds = {
    "LAYER",
    "STYLE",
    "LTYPE",
    "BLOCK",
    "LINE",
    "CIRCLE",
    "ARC",
    "POINT",
    "TEXT",
    "ATTRIB",
    "ATTDEF",
    "INSERT",
    "LWPOLYLINE",
    "POLYLINE",
    "LAYOUT",
    // hatch, multiline, raster, multileader and table families
    "HATCH",
    "MLINE",
    "WIPEOUT",
    "IMAGE",
    "MULTILEADER",
    "ACAD_TABLE",
};

// Records of decoded kinds the DWG reader does not match yet, each for a reason of its own.
struct KnownGap {
  const char* version;  // nullptr: every sample
  std::uint64_t handle;
  const char* why;
};
const KnownGap kKnownGaps[] = {
    {nullptr, 0x422, "a polyface POLYLINE: its kind is left to the polyface decoder"},
    {nullptr, 0x99F, "a colour-book colour: its RGB sits in a DBCOLOR object not decoded"},
    {nullptr, 0x9F4,
     "a layer in a true colour: the CAD program's nearest index colour (247) is not the nearest "
     "by RGB distance in our palette (245); the RGB itself matches"},
    {"AC1032", 0x796, "a multi-line ATTDEF (R2018) carries an MTEXT not decoded"},
    {"AC1032", 0x79D, "a multi-line ATTRIB (R2018) carries an MTEXT not decoded"},
    {"AC1032", 0x79C, "its multi-line ATTRIB is left out, so one attribute fewer"},
};

const char* knownGap(const std::string& version, std::uint64_t handle) {
  for (const auto& g : kKnownGaps)
    if (g.handle == handle && (!g.version || version == g.version)) return g.why;
  return nullptr;
}

class Twin : public ::testing::TestWithParam<const char*> {};

TEST_P(Twin, EveryDecodedRecordMatchesTheDxfTwin) {
  std::string version = GetParam();
  std::string bytes = readFile(fixture("sample_" + version + ".dwg"));
  // The twins were saved after a few records were added (the highest handles); the DWG does
  // not hold those at all.
  ObjectMap map = readObjectMap(readDwgSections(bytes, "sample.dwg").handles);
  host::Drawing fromDwg = readDwg(bytes, "sample_" + version + ".dwg");
  host::Drawing fromDxf = dxf::readDxf(gunzip(fixture("sample_" + version + "_ascii.dxf.gz")),
                                       "sample_" + version + "_ascii.dxf");
  auto dwgFacts = testing::factsOf(fromDwg);
  auto dxfFacts = testing::factsOf(fromDxf);
  ASSERT_FALSE(dxfFacts.empty());

  int compared = 0, notInFile = 0, gaps = 0;
  std::map<std::string, int> notDecoded;
  for (const auto& [handle, expected] : dxfFacts) {
    if (!kDecodedKinds.count(expected.kind)) {
      ++notDecoded[expected.kind];
      continue;
    }
    if (!map.count(handle)) {
      ++notInFile;
      continue;
    }
    if (knownGap(version, handle)) {
      ++gaps;
      continue;
    }
    auto found = dwgFacts.find(handle);
    if (found == dwgFacts.end()) {
      ADD_FAILURE() << version << ": " << expected.kind << " " << host::formatHandle(handle)
                    << " missing from the DWG";
      continue;
    }
    ++compared;
    EXPECT_EQ(testing::differences(found->second, expected), "")
        << version << ": " << expected.kind << " " << host::formatHandle(handle);
  }
  EXPECT_GT(compared, 0);
  std::cout << version << ": " << compared << " records compared, " << notInFile
            << " not in the DWG, " << gaps << " known gaps";
  for (const auto& [kind, n] : notDecoded) std::cout << "; " << kind << " not decoded: " << n;
  std::cout << "\n";
  for (const auto& w : fromDwg.warnings) std::cout << "  warning: " << w << "\n";
}

// What `velora info` lists of a drawing beside its entities: the block definitions, in order,
// and the layouts; these come from records the reader decodes whole.
TEST_P(Twin, BlocksAndLayoutsListAsInTheDxfTwin) {
  std::string version = GetParam();
  host::Drawing fromDwg =
      readDwg(readFile(fixture("sample_" + version + ".dwg")), "sample_" + version + ".dwg");
  host::Drawing fromDxf = dxf::readDxf(gunzip(fixture("sample_" + version + "_ascii.dxf.gz")),
                                       "sample_" + version + "_ascii.dxf");
  // The twin was saved after its last anonymous block was replaced (a *U25 of another handle,
  // see above): only blocks both files hold are listed.
  std::set<host::Handle> dwgBlocks, dxfBlocks;
  for (const auto& b : fromDwg.blocks) dwgBlocks.insert(b->handle);
  for (const auto& b : fromDxf.blocks) dxfBlocks.insert(b->handle);
  auto names = [&](const host::Drawing& d) {
    std::vector<std::string> out;
    for (const auto& b : d.blocks)
      if (dwgBlocks.count(b->handle) && dxfBlocks.count(b->handle)) out.push_back(b->name);
    for (const auto& l : d.layouts) out.push_back("layout " + l.name + " " + l.blockName);
    return out;
  };
  EXPECT_EQ(names(fromDwg), names(fromDxf));
}

// The header variables the model interprets (units, scales, dimension defaults, extents).
TEST_P(Twin, HeaderVariablesAsInTheDxfTwin) {
  std::string version = GetParam();
  host::Drawing fromDwg =
      readDwg(readFile(fixture("sample_" + version + ".dwg")), "sample_" + version + ".dwg");
  host::Drawing fromDxf = dxf::readDxf(gunzip(fixture("sample_" + version + "_ascii.dxf.gz")),
                                       "sample_" + version + "_ascii.dxf");
  for (const char* name :
       {"$ACADVER", "$DWGCODEPAGE", "$INSUNITS", "$LTSCALE", "$DIMSCALE", "$DIMASZ", "$DIMTXT",
        "$TEXTSIZE", "$LUNITS", "$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX", "$INSBASE"}) {
    const host::HeaderVariable* a = host::findHeader(fromDwg, name);
    const host::HeaderVariable* b = host::findHeader(fromDxf, name);
    ASSERT_TRUE(a && b) << version << " " << name;
    ASSERT_EQ(a->values.size(), b->values.size()) << version << " " << name;
    for (std::size_t i = 0; i < a->values.size(); ++i) {
      std::string x(a->values[i].value), y(b->values[i].value);
      double dx = 0, dy = 0;
      bool numbers =
          std::sscanf(x.c_str(), "%lf", &dx) == 1 && std::sscanf(y.c_str(), "%lf", &dy) == 1;
      if (numbers)
        EXPECT_NEAR(dx, dy, 1e-9 * std::max({1.0, std::abs(dx), std::abs(dy)}))
            << version << " " << name;
      else
        EXPECT_EQ(x, y) << version << " " << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Twin,
                         ::testing::Values("AC1015", "AC1018", "AC1021", "AC1024", "AC1027",
                                           "AC1032"));

}  // namespace
}  // namespace vel::dwg
