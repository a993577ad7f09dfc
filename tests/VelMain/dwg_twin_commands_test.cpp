// A DWG drawing and the DXF the CAD program saved from it give the same frames and the same
// plotted pages: the commands cannot tell which of the two they were given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdf_tools.h"
#include "scratch_folder.h"
#include "velora_process.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = fs::path(VEL_SOURCE_DIR) / "tests/fixtures/dwg";

// `text` with every mention of `name` replaced by "DRAWING", so that two drawings' listings
// compare.
std::string withoutName(std::string text, const std::string& name) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), "DRAWING");
  return text;
}

// Lines of `listing` that do not name the tag.
std::string withoutTag(const std::string& listing, const std::string& tag) {
  std::string kept;
  for (std::size_t from = 0; from < listing.size();) {
    std::size_t end = listing.find('\n', from);
    end = end == std::string::npos ? listing.size() : end + 1;
    if (listing.compare(from, end - from, tag, 0, tag.size()) != 0 &&
        listing.substr(from, end - from).find(" " + tag) == std::string::npos)
      kept += listing.substr(from, end - from);
    from = end;
  }
  return kept;
}

struct Sample {
  const char* version;
  // R2018 keeps a multi-line attribute as an MTEXT inside the ATTRIB, which the DWG reader does
  // not decode yet: the attribute is left out with a warning.
  bool multiLineAttributes;
};

class DwgTwinCommands : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    const std::string version = GetParam().version;
    fs::copy_file(kSamples / ("sample_" + version + ".dwg"), root / "drawing.dwg");
    ASSERT_EQ(
        std::system(("gzip -dc " + quoted(kSamples / ("sample_" + version + "_ascii.dxf.gz")) +
                     " > " + quoted(root / "twin.dxf"))
                        .c_str()),
        0);
    fs::copy_file(fs::path(VELORA_PROGRAM).parent_path() / "Date/PlotSet.xml", root / "s.xml");
    // The samples hold no title blocks; their blocks stand in for frames.
    VeloraRun add =
        velora(root.path(), {"schemes", "--schemes", "s.xml", "add", "B", "PrinterName=Adobe PDF",
                             "PaperCanonicalName=ISO_full_bleed_A1_(841.00_x_594.00_MM)",
                             "BlockName=MyBlock;my_block;my_block_v2"});
    ASSERT_EQ(add.status, 0) << add.err;
  }

  VeloraRun run(const std::vector<std::string>& args) const {
    RunAs as;
    as.environment["VELORA_ACP"] = "65001";
    return velora(root.path(), args, as);
  }

  ScratchFolder root{"dwg-twin-commands"};
};

TEST_P(DwgTwinCommands, GiveTheFramesAndPagesOfTheirTwin) {
  VeloraRun dwg = run({"frames", "--schemes", "s.xml", "drawing.dwg"});
  VeloraRun dxf = run({"frames", "--schemes", "s.xml", "twin.dxf"});
  ASSERT_EQ(dwg.status, 0) << dwg.err;
  ASSERT_EQ(dxf.status, 0) << dxf.err;
  EXPECT_NE(dxf.out.find(": 4 frames"), std::string::npos) << dxf.out;
  std::string twinFrames = withoutName(dxf.out, "twin.dxf");
  if (!GetParam().multiLineAttributes) twinFrames = withoutTag(twinFrames, "MULTI_LINE_ATT");
  EXPECT_EQ(withoutName(dwg.out, "drawing.dwg"), twinFrames);

  for (const char* drawing : {"drawing.dwg", "twin.dxf"}) {
    VeloraRun plot =
        run({"plot", "--schemes", "s.xml", "--pdf-mode", "1", "--out", "out", drawing});
    ASSERT_EQ(plot.status, 0) << drawing << plot.err;
  }
  EXPECT_EQ(pageCount(root / "out/drawing.pdf"), 4);
  EXPECT_EQ(pageCount(root / "out/twin.pdf"), 4);
  const std::string dwgText = runCommand("pdftotext " + quoted(root / "out/drawing.pdf") + " -");
  if (GetParam().multiLineAttributes) {
    EXPECT_NE(dwgText.find("multi line text for the attrrib"), std::string::npos) << dwgText;
  }
  EXPECT_EQ(dwgText, runCommand("pdftotext " + quoted(root / "out/twin.pdf") + " -"));
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, DwgTwinCommands,
                         ::testing::Values(Sample{"AC1015", true}, Sample{"AC1018", true},
                                           Sample{"AC1021", true}, Sample{"AC1024", true},
                                           Sample{"AC1027", true}, Sample{"AC1032", false}),
                         [](const auto& info) { return std::string(info.param.version); });

}  // namespace
}  // namespace vel::testing
