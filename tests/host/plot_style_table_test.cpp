/*
 * Tests the ACI palette, the decoding of plot-style colour numbers, and the reading, writing and
 * applying of plot style tables, from the shipped tables, from hand-built files and from files
 * another writer produces. The helper wrap builds a file around any text in the 60-byte
 * header-plus-zlib layout, so the reader can be fed input no writer makes, and setU32 falsifies
 * header numbers in existing bytes. Round-trip tests go table → writePlotStyleTable →
 * parsePlotStyleTable and compare fields and bytes. Damaged inputs must all fail with
 * kInvalidInput, naming the file and a Chinese reason. The TempFolder fixture gives the file and
 * ezdxf tests a fresh scratch folder, removed afterwards.
 */
#include "host/plot/plot_style_table.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "failure_of.h"
#include "host/plot/aci_palette.h"
#include "scratch_folder.h"
#include "vel/host.h"
#include "vel/platform/library_location.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;

// The source-tree copies of the shipped tables; CopiedBesideTheHostLibrary checks that the
// installed copies match them byte for byte.
const fs::path kShipped = fs::path(VEL_SOURCE_DIR) / "data" / "plotstyles";

// Reads the whole file in binary; if the file cannot be opened, the iterators read nothing and the
// result is an empty string.
std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps bytes such as CR LF exactly as given.
void putFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using ::vel::testing::failureOf;

// Matches against the UTF-8 form of the description, so both file names and the Chinese reasons
// can be searched for.
bool mentions(const Failure& f, std::string_view part) {
  return toUtf8(f.description()).find(part) != std::string::npos;
}

// A file around any text, as the format wraps it: for inputs no table writer would produce.
std::string wrap(std::string_view text, std::string_view kind = "CTBVER1") {
  // The stream ends in a NUL, as the writer's does (HeaderNumbersDescribeTheStream checks the last
  // inflated byte); the inflated size written below counts it.
  std::string data(text);
  data += '\0';
  // compressBound gives the largest possible deflated size; compress lowers size to the real
  // length, which the resize then keeps.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string body(size, '\0');
  compress(reinterpret_cast<Bytef*>(body.data()), &size,
           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()));
  body.resize(size);
  // The header is 48 bytes: 19 for the version and comma, 7 for the kind, 9 for ",compress", 2 for
  // CR LF and 11 for "pmzlibcodec". A kind of any length other than 7 would shift every later
  // offset.
  std::string out = "PIAFILEVERSION_2.0," + std::string(kind) + ",compress\r\npmzlibcodec";
  // Three little-endian 32-bit numbers at offsets 48, 52 and 56: zero, the inflated size and the
  // deflated size, so the stream starts at 60. For text "a", data is 2 bytes and bytes 52..55 read
  // 02 00 00 00.
  for (std::uint32_t v :
       {0u, static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(body.size())})
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out + body;
}

// Overwrites four bytes little-endian at an offset; the caller must leave at least four bytes
// after it.
void setU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each test gets its own scratch folder, deleted with everything in it after the test.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override { dir = vel::testing::makeScratchFolder("velora-styles"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// --- palette ----------------------------------------------------------------------------------

TEST(AciPalette, NamedColoursHueWheelAndGreys) {
  struct Case {
    int aci;
    std::uint32_t rgb;
  } cases[] = {
      {1, 0xFF0000},   {2, 0xFFFF00},   {3, 0x00FF00},   {4, 0x00FFFF},
      {5, 0x0000FF},   {6, 0xFF00FF},   {7, 0xFFFFFF},   {8, 0x808080},
      {9, 0xC0C0C0},   {10, 0xFF0000},  {11, 0xFF7F7F},  {12, 0xA50000},  // hue 0: shades
      {19, 0x261313},  {30, 0xFF7F00},  {129, 0x132621},  // regular where screen samples were not
      {170, 0x0000FF}, {249, 0x261317}, {250, 0x333333}, {255, 0xFFFFFF},
  };
  // Each ACI number is checked against its screen RGB.
  for (const auto& c : cases) EXPECT_EQ(aciToRgb(c.aci), c.rgb) << "colour " << c.aci;
}

// aciToPaperRgb differs from aciToRgb only for colour 7: it is white on screen but black on paper,
// while 255, also white, stays white.
TEST(AciPalette, OnPaperOnlySevenTurnsBlack) {
  EXPECT_EQ(aciToPaperRgb(7), 0x000000u);
  EXPECT_EQ(aciToPaperRgb(255), 0xFFFFFFu);
  EXPECT_EQ(aciToPaperRgb(1), 0xFF0000u);
  // Unresolved colours draw in the foreground colour.
  EXPECT_EQ(aciToPaperRgb(0), 0x000000u);
  EXPECT_EQ(aciToPaperRgb(256), 0x000000u);
  EXPECT_EQ(aciToRgb(-3), 0xFFFFFFu);
}

// --- colour numbers ---------------------------------------------------------------------------

TEST(PlotStyleColor, DecodesTheFormatsColourNumbers) {
  // The format stores colours as signed 32-bit numbers; s32 lets the cases write them as unsigned
  // hex patterns above 0x7FFFFFFF.
  auto s32 = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
  struct Case {
    std::int32_t color;
    // Absent when a style has no mode_color item.
    std::optional<std::int32_t> mode;
    std::optional<std::uint32_t> rgb;
    const char* note;
  } cases[] = {
      {-1, std::nullopt, std::nullopt, "object colour"},
      {s32(0xC3FFFFFF), std::nullopt, std::nullopt, "object colour, second form"},
      {s32(0xC2FF8000), std::nullopt, 0xFF8000, "true colour"},
      {s32(0xC3000000), s32(0xC3000000), 0x000000, "index colour black, as monochrome tables"},
      {s32(0xC3FF0000), std::nullopt, 0xFF0000, "index colour red carries its RGB"},
      {s32(0xC3000000), s32(0xC2123456), 0x123456, "mode_color holds the real colour"},
      {-1, s32(0xC2FFFFFF), 0xFFFFFF, "white is a true colour, not the object sentinel"},
      {s32(0xC0000000), std::nullopt, std::nullopt, "by layer"},
      {s32(0xC1000000), std::nullopt, std::nullopt, "by block"},
      {5, std::nullopt, std::nullopt, "unknown kind"},
  };
  // A result of nullopt means no fixed colour, so the object's own colour applies.
  for (const auto& c : cases) EXPECT_EQ(decodePlotStyleColor(c.color, c.mode), c.rgb) << c.note;
}

// --- the shipped tables -----------------------------------------------------------------------

TEST(ShippedPlotStyles, AcadPlotsObjectColourAndLineweight) {
  // A colour-dependent table has one style for each ACI 1..255, so index i is colour i+1
  // (styles[0] is Color_1).
  PlotStyleTable t = readPlotStyleTable(kShipped / "acad.ctb");
  EXPECT_TRUE(t.colorDependent);
  ASSERT_EQ(t.styles.size(), 255u);
  EXPECT_EQ(t.styles[0].name, "Color_1");
  EXPECT_EQ(t.styles[254].name, "Color_255");
  for (const auto& s : t.styles) {
    // No rgb means the object's colour is kept; together with ApplyPlotStyle's cases, lineweight 0
    // here leaves the object's lineweight.
    EXPECT_FALSE(s.rgb) << s.name;
    EXPECT_EQ(s.lineweight, 0) << s.name;
    EXPECT_EQ(s.screen, 100) << s.name;
  }
  // The shipped table carries exactly the standard lineweight list.
  EXPECT_EQ(t.lineweightsMm, standardLineweightsMm());
}

TEST(ShippedPlotStyles, MonochromePlotsEveryColourBlack) {
  PlotStyleTable t = readPlotStyleTable(kShipped / "monochrome.ctb");
  ASSERT_EQ(t.styles.size(), 255u);
  for (const auto& s : t.styles) {
    EXPECT_EQ(s.rgb, 0x000000u) << s.name;
    EXPECT_EQ(s.lineweight, 0) << s.name;
  }
}

TEST(ShippedPlotStyles, NamedTableHasNormalFirst) {
  // A named table starts with Normal; acad.stb has only it and Style_1.
  PlotStyleTable t = readPlotStyleTable(kShipped / "acad.stb");
  EXPECT_FALSE(t.colorDependent);
  ASSERT_EQ(t.styles.size(), 2u);
  EXPECT_EQ(t.styles[0].name, "Normal");
  EXPECT_EQ(t.styles[1].name, "Style_1");
  EXPECT_FALSE(t.styles[1].rgb);
}

// The host looks for its tables in "plotstyles" beside its library; the build puts them there.
TEST(ShippedPlotStyles, CopiedBesideTheHostLibrary) {
  // The library holding readPlotStyleTable is found through that function's address; comparing
  // bytes catches an install that is missing or stale.
  fs::path folder =
      folderOfLibraryContaining(reinterpret_cast<const void*>(&readPlotStyleTable)) / "plotstyles";
  for (const char* name : {"acad.ctb", "monochrome.ctb", "acad.stb"})
    EXPECT_EQ(fileBytes(folder / name), fileBytes(kShipped / name)) << name;
}

// --- writing ----------------------------------------------------------------------------------

PlotStyleTable variedTable() {
  // Every field is moved off its default, so the round trip shows that each one is written and
  // read back.
  PlotStyleTable t = newColorDependentTable();
  t.description = "结构施工图 monochrome";
  t.scaleFactor = 2.5;
  t.applyFactor = true;
  // An extra lineweight entry beyond the standard list, which must survive the round trip.
  t.lineweightsMm.push_back(0.006);  // company tables carry their own entries
  PlotStyle& red = t.styles[0];
  red.rgb = 0x0000FF;
  red.screen = 40;
  red.colorPolicy = kPolicyGrayscale;
  red.lineweight = 27;
  red.linepatternSize = 0.75;
  red.adaptiveLinetype = false;
  // An item the model does not know is kept in extra and written back as it came.
  red.extra.push_back({"pen_table_hint", "7", false, {}, 0});
  // Style 6 is colour 7, given the colour numbers monochrome tables use for black.
  t.styles[6].colorValue = static_cast<std::int32_t>(0xC3000000);  // as monochrome tables say it
  t.styles[6].modeColorValue = static_cast<std::int32_t>(0xC3000000);
  t.styles[6].rgb = 0x000000;
  // An unknown nested block whose child value starts with a quote, to check that quoting inside
  // blocks survives.
  t.extra.push_back({"vendor_block", "", true, {{"a", "\"x", false, {}, 0}}, 0});
  return t;
}

TEST(PlotStyleTableWriter, WhatIsWrittenReadsBackTheSame) {
  PlotStyleTable t = variedTable();
  std::string bytes = writePlotStyleTable(t);
  // The name is only used in failure messages.
  PlotStyleTable back = parsePlotStyleTable(bytes, "varied.ctb");

  EXPECT_TRUE(back.colorDependent);
  EXPECT_EQ(back.description, t.description);
  EXPECT_DOUBLE_EQ(back.scaleFactor, 2.5);
  EXPECT_TRUE(back.applyFactor);
  EXPECT_EQ(back.lineweightsMm, t.lineweightsMm);
  ASSERT_EQ(back.styles.size(), 255u);
  const PlotStyle& s = back.styles[0];
  EXPECT_EQ(s.rgb, 0x0000FFu);
  EXPECT_EQ(s.screen, 40);
  EXPECT_TRUE(s.grayscale());
  EXPECT_FALSE(s.dithering());
  EXPECT_EQ(s.lineweight, 27);
  EXPECT_DOUBLE_EQ(s.linepatternSize, 0.75);
  EXPECT_FALSE(s.adaptiveLinetype);
  ASSERT_EQ(s.extra.size(), 1u);
  EXPECT_EQ(s.extra[0].key, "pen_table_hint");
  EXPECT_EQ(back.styles[6].colorValue, static_cast<std::int32_t>(0xC3000000));
  EXPECT_EQ(back.styles[6].rgb, 0x000000u);
  // The generated aci_table and the block the model does not know both come back.
  ASSERT_EQ(back.extra.size(), 2u);
  // The writer adds aci_table on its own; it comes back ahead of the unknown block.
  EXPECT_EQ(back.extra[0].key, "aci_table");
  EXPECT_EQ(back.extra[1].key, "vendor_block");
  EXPECT_EQ(back.extra[1].children.at(0).value, "\"x");

  // Written again, nothing moves.
  EXPECT_EQ(writePlotStyleTable(back), bytes);
}

TEST(PlotStyleTableWriter, HeaderNumbersDescribeTheStream) {
  // A named table carries STBVER1 in the 7-character kind slot of the 48-byte header.
  std::string bytes = writePlotStyleTable(newNamedTable());
  ASSERT_GT(bytes.size(), 60u);
  EXPECT_EQ(bytes.substr(0, 48), std::string("PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec"));
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // The header numbers are little-endian, so the highest byte is at the highest offset.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // The deflated size at 56 must cover every byte after the 60-byte header.
  EXPECT_EQ(u32(56), bytes.size() - 60);
  // The inflated size at 52 sizes the buffer; uncompress must fill it exactly, NUL included.
  std::string text(u32(52), '\0');
  uLongf size = text.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                       reinterpret_cast<const Bytef*>(bytes.data() + 60), bytes.size() - 60),
            Z_OK);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(text.back(), '\0');
  EXPECT_NE(text.find("aci_table_available=FALSE\n"), std::string::npos);
  // Styles are indented one space, their items two; string values open with a quote and have no
  // closing one.
  EXPECT_NE(text.find(" 0{\n  name=\"Normal\n"), std::string::npos);
}

TEST(PlotStyleTableWriter, ChangedColourIsWrittenAfresh) {
  PlotStyleTable t = readPlotStyleTable(kShipped / "monochrome.ctb");
  // Styles read from monochrome.ctb carry stored colour numbers. Clearing rgb must drop the mode
  // colour too, and white must not be written as the object-colour value, while untouched style 2
  // keeps its black.
  t.styles[0].rgb = std::nullopt;
  t.styles[1].rgb = 0xFFFFFF;  // white must not turn into the object-colour sentinel
  PlotStyleTable back = parsePlotStyleTable(writePlotStyleTable(t), "edited.ctb");
  EXPECT_FALSE(back.styles[0].rgb);
  EXPECT_FALSE(back.styles[0].modeColorValue);
  EXPECT_EQ(back.styles[1].rgb, 0xFFFFFFu);
  EXPECT_EQ(back.styles[2].rgb, 0x000000u);
}

TEST(PlotStyleTableWriter, LineBreaksInTextsCannotBreakTheFile) {
  PlotStyleTable t = newNamedTable();
  // Line breaks become spaces, so a description cannot end its line and open or close blocks; CR
  // LF becomes two spaces.
  t.description = "第一行\n}\nplot_style{";
  t.styles[0].description = "a\r\nb";
  PlotStyleTable back = parsePlotStyleTable(writePlotStyleTable(t), "breaks.stb");
  EXPECT_EQ(back.description, "第一行 } plot_style{");
  EXPECT_EQ(back.styles.at(0).description, "a  b");
}

// Tables from programs that write the ANSI code page: read as GBK here (the tests' code page is
// UTF-8) and written back in it.
TEST(PlotStyleTableReader, TextInTheAnsiCodePage) {
  // Code page 936 bytes for the same characters; the reader takes them as GBK and records that
  // code page in textCodePage.
  std::string gbk = toCodePage(u"结构", 936);
  std::string bytes =
      wrap("description=\"" + gbk + "\naci_table_available=FALSE\nplot_style{\n 0{\n  name=\"" +
           gbk + "\n }\n}\n");
  PlotStyleTable t = parsePlotStyleTable(bytes, "gbk.stb");
  EXPECT_EQ(t.textCodePage, 936);
  EXPECT_EQ(t.description, "结构");
  EXPECT_EQ(t.styles.at(0).name, "结构");
  std::string again = writePlotStyleTable(t);
  // 64 KiB is ample for a one-style named table; uncompress sets size to the real length.
  std::string text(1 << 16, '\0');
  uLongf size = text.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                       reinterpret_cast<const Bytef*>(again.data() + 60), again.size() - 60),
            Z_OK);
  text.resize(size);
  // The description is written back in GBK bytes, not converted to UTF-8.
  EXPECT_NE(text.find("description=\"" + gbk + "\n"), std::string::npos);
}

// --- reading what others write ------------------------------------------------------------------

TEST(PlotStyleTableReader, TextDetailsOfOtherWriters) {
  // CR LF line ends, unsigned colour numbers, items in another order, sparse style numbers, no
  // lineweight table (the standard one applies), unknown items at every level.
  std::string text =
      "description=\"Office pens\r\n"
      "vendor_flag=3\r\n"
      "aci_table_available=TRUE\r\n"
      "plot_style{\r\n"
      " 4{\r\n"
      "  lineweight=10\r\n"
      "  color=3271557120\r\n"  // 0xC3000000
      "  mode_color=3271557120\r\n"
      "  hatch_hint=\"dense\r\n"
      " }\r\n"
      "}\r\n";
  // The header says STBVER1 but the text says aci_table_available=TRUE, and the text's flag wins.
  // Missing styles are filled to 255, and style 4, colour 5, gets the name Color_5.
  PlotStyleTable t = parsePlotStyleTable(wrap(text, "STBVER1"), "office.ctb");
  EXPECT_TRUE(t.colorDependent) << "the text's own flag decides";
  EXPECT_EQ(t.description, "Office pens");
  ASSERT_EQ(t.styles.size(), 255u);
  EXPECT_EQ(t.styles[4].rgb, 0x000000u);
  EXPECT_EQ(t.styles[4].lineweight, 10);
  EXPECT_EQ(t.styles[4].name, "Color_5");
  ASSERT_EQ(t.styles[4].extra.size(), 1u);
  EXPECT_EQ(t.styles[4].extra[0].value, "\"dense");
  EXPECT_FALSE(t.styles[3].rgb);
  EXPECT_EQ(t.lineweightsMm, standardLineweightsMm());
  ASSERT_EQ(t.extra.size(), 1u);
  EXPECT_EQ(t.extra[0].key, "vendor_flag");
  // Colour 5 has lineweight index 10, which is 0.35 mm in the standard list, replacing the
  // object's 0.25.
  EXPECT_DOUBLE_EQ(applyPlotStyle(&t, 5, std::nullopt, 0.25).lineweightMm, 0.35);
}

TEST(PlotStyleTableReader, SizesThatDisagreeWithTheDataAreIgnored) {
  // Only header numbers are falsified; the stream itself is intact.
  std::string bytes = fileBytes(kShipped / "monochrome.ctb");
  setU32(bytes, 48, 0xDEADBEEF);  // checksum
  // If trusted, this would make the reader allocate a 4 GiB buffer; the table must still inflate
  // from the real stream.
  setU32(bytes, 52, 0xFFFFFFFF);  // inflated size: would ask for 4 GiB
  setU32(bytes, 56, 7);           // deflated size
  PlotStyleTable t = parsePlotStyleTable(bytes, "lying.ctb");
  EXPECT_EQ(t.styles.at(0).rgb, 0x000000u);
}

// python3-ezdxf writes tables with an independent writer; on 64-bit Linux it packs the three
// header numbers as 64-bit values and puts a named table under the CTB header.
std::string runPython(const std::string& script) {
  // "no python" makes haveEzdxf false; a nonzero exit prefixes the output with "failed: ", so only
  // a clean, silent run yields an empty string.
  if (!fs::exists("/usr/bin/python3")) return "no python";
  // The script goes inside single quotes for the shell, so scripts here use only double quotes.
  std::string cmd = "/usr/bin/python3 -c '" + script + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    if (::pclose(p) != 0) out = "failed: " + out;
  }
  return out;
}

bool haveEzdxf() {
  // An import that succeeds prints nothing.
  return runPython("import ezdxf.addons.acadctb") == "";
}

TEST_F(TempFolder, ReadsTablesWrittenByEzdxf) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  // ezdxf indexes styles by ACI, so t[1] is colour 1, read back here as styles[0].
  std::string script =
      "from ezdxf.addons import acadctb\n"
      "t = acadctb.new_ctb()\n"
      "t.description = \"from ezdxf\"\n"
      "s = t[1]\n"
      "s.color = (0, 0, 255)\n"
      "s.set_lineweight(0.7)\n"
      "s.screen = 50\n"
      "s.grayscale = True\n"
      "t.save(\"" +
      (dir / "ez.ctb").string() +
      "\")\n"
      "n = acadctb.new_stb()\n"
      "n.new_style(\"Thick\", data={\"lineweight\": 13})\n"
      "n.save(\"" +
      (dir / "ez.stb").string() + "\")\n";
  ASSERT_EQ(runPython(script), "");

  PlotStyleTable ctb = readPlotStyleTable(dir / "ez.ctb");
  EXPECT_TRUE(ctb.colorDependent);
  EXPECT_EQ(ctb.description, "from ezdxf");
  EXPECT_EQ(ctb.styles.at(0).rgb, 0x0000FFu);
  EXPECT_EQ(ctb.styles.at(0).screen, 50);
  EXPECT_TRUE(ctb.styles.at(0).grayscale());
  EXPECT_FALSE(ctb.styles.at(1).rgb);
  Pen pen = applyPlotStyle(&ctb, 1, std::nullopt, 0.25);
  // set_lineweight(0.7) in ezdxf becomes a list index here that resolves back to 0.70 mm.
  EXPECT_NEAR(pen.lineweightMm, 0.70, 1e-9);

  PlotStyleTable stb = readPlotStyleTable(dir / "ez.stb");
  EXPECT_FALSE(stb.colorDependent);
  ASSERT_EQ(stb.styles.size(), 2u);
  EXPECT_EQ(stb.styles[0].name, "Normal");
  EXPECT_EQ(stb.styles[1].name, "Thick");
  // A named style's lineweight is a list index, 13 here, kept as written.
  EXPECT_EQ(stb.styles[1].lineweight, 13);
}

TEST_F(TempFolder, EzdxfReadsWhatWeWrite) {
  if (!haveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  // styles[4] is colour 5, which ezdxf reads as t[5]; index 13 is 0.50 mm in the standard list,
  // and t[6] untouched keeps the object colour.
  PlotStyleTable t = newColorDependentTable();
  t.styles[4].rgb = 0xFF8000;
  t.styles[4].lineweight = 13;
  putFile(dir / "ours.ctb", writePlotStyleTable(t));
  std::string script =
      "from ezdxf.addons import acadctb\n"
      "t = acadctb.load(\"" +
      (dir / "ours.ctb").string() +
      "\")\n"
      "print(t[5].color, t[5].get_lineweight(), t[6].has_object_color())\n";
  EXPECT_EQ(runPython(script), "(255, 128, 0) 0.5 True\n");
}

// --- refusing damaged files -------------------------------------------------------------------

TEST(PlotStyleTableReader, RefusesDamagedFilesWithTheReason) {
  // flipped damages the deflate stream mid-file; garbage keeps a valid 60-byte header with 400
  // bytes that are no stream; pc3 swaps the 7-character kind at offset 19.
  const std::string good = fileBytes(kShipped / "acad.ctb");
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  std::string garbage = good.substr(0, 60) + std::string(400, '\x5A');
  std::string pc3 = good;
  pc3.replace(19, 7, "PC3VER1");
  // Seventeen MiB of spaces deflate to a few kilobytes.
  std::string bomb = wrap("description=\"" + std::string(17u << 20, ' '));

  struct Case {
    std::string bytes;
    std::string reason;
    const char* note;
  } cases[] = {
      {"", "文件太短", "empty file"},
      {good.substr(0, 59), "文件太短", "header cut short"},
      {"PK\3\4" + good.substr(4), "文件头", "not a table at all"},
      {pc3, "PIAFILEVERSION_2.0,PC3VER1", "a plotter configuration, not a style table"},
      {good.substr(0, good.size() / 2), "截断", "stream cut in half"},
      {good.substr(0, 62), "截断", "stream cut after its header"},
      {garbage, "压缩数据损坏", "no zlib stream"},
      {flipped, "压缩数据损坏", "one byte changed"},
      {bomb, "16 MiB", "inflates without end"},
      {wrap("plot_style{\n 0{\n  name=\"x\n"), "缺少结尾", "block never closed"},
      {wrap("plot_style{\n}\n}\n"), "多余", "one brace too many"},
      {wrap("plot_style{\n just words\n}\n"), "无法识别", "line that is no item"},
      {wrap("plot_style{\n 300{\n }\n}\n"), "“300” 不是有效的编号", "no colour 301"},
      {wrap("plot_style{\n 0{\n  screen=half\n }\n}\n"), "“screen” 的值不是整数", "number"},
      {wrap("plot_style{\n 0{\n  adaptive_linetype=yes\n }\n}\n"), "TRUE 或 FALSE", "flag"},
      {wrap("plot_style=1\n"), "“plot_style” 应为块", "styles as a value"},
      {wrap("description=\"no styles\n"), "缺少 “plot_style”", "text of something else"},
      {wrap("plot_style{\n}\ncustom_lineweight_table{\n 5000=1.0\n}\n"), "编号", "huge index"},
      {wrap("plot_style{\n}\ncustom_lineweight_table{\n 1=-0.5\n}\n"), "负数", "negative width"},
  };
  // Every damaged input must fail with kInvalidInput, name the file passed in and contain the
  // reason fragment; fewer than 60 bytes counts as too short, while 62 bytes is a header with a
  // truncated stream.
  for (const auto& c : cases) {
    Failure f = failureOf([&] { parsePlotStyleTable(c.bytes, "broken.ctb"); });
    EXPECT_EQ(f.number(), acad::herr::kInvalidInput) << c.note;
    EXPECT_TRUE(mentions(f, "broken.ctb")) << c.note << ": " << f.what();
    EXPECT_TRUE(mentions(f, c.reason)) << c.note << ": " << f.what();
  }
}

TEST(PlotStyleTableReader, LineOfTheFaultIsNamed) {
  Failure f = failureOf([] {
    parsePlotStyleTable(wrap("description=\"x\nplot_style{\n 0{\n  lineweight=0.5\n }\n}\n"),
                        "lines.ctb");
  });
  EXPECT_TRUE(mentions(f, "第 4 行")) << f.what();
}

// A missing path gives kFileNotFound, a folder gives kPathFileAccess, and a file that is not a
// table gives kInvalidInput naming its full path.
TEST_F(TempFolder, FileThatIsMissingOrNoFile) {
  Failure missing = failureOf([&] { readPlotStyleTable(dir / "none.ctb"); });
  EXPECT_EQ(missing.number(), err::kFileNotFound);
  EXPECT_TRUE(mentions(missing, "none.ctb")) << missing.what();

  fs::create_directories(dir / "folder.ctb");
  Failure folder = failureOf([&] { readPlotStyleTable(dir / "folder.ctb"); });
  EXPECT_EQ(folder.number(), err::kPathFileAccess);
  EXPECT_TRUE(mentions(folder, "folder.ctb")) << folder.what();

  putFile(dir / "text.ctb", "not a table");
  Failure text = failureOf([&] { readPlotStyleTable(dir / "text.ctb"); });
  EXPECT_EQ(text.number(), acad::herr::kInvalidInput);
  EXPECT_TRUE(mentions(text, (dir / "text.ctb").string())) << text.what();
}

// --- applying a table -------------------------------------------------------------------------

TEST(ApplyPlotStyle, PenForEachKindOfTable) {
  // Static locals are built once, on the first run of this test.
  static const PlotStyleTable acad = readPlotStyleTable(kShipped / "acad.ctb");
  static const PlotStyleTable mono = readPlotStyleTable(kShipped / "monochrome.ctb");
  static const PlotStyleTable styled = [] {
    PlotStyleTable t = newColorDependentTable();
    // styles[0] is colour 1; grayscale turns red into the grey 0x4C4C4C.
    t.styles[0].colorPolicy = kPolicyGrayscale;  // colour 1
    t.styles[1].rgb = 0x000000;                  // colour 2: black at half ink
    t.styles[1].screen = 50;
    t.styles[2].lineweight = 13;   // colour 3: 0.50 mm from the table's list
    // Index 999 is past the end of the list, so the object's 0.30 mm is kept.
    t.styles[3].lineweight = 999;  // colour 4: no such entry, the object's lineweight
    t.styles[6].rgb = 0x00FF00;    // colour 7 names its own colour
    return t;
  }();
  static const PlotStyleTable named = [] {
    PlotStyleTable t = newNamedTable();
    t.styles[0].rgb = 0x0000FF;
    t.styles[0].lineweight = 8;
    return t;
  }();
  // Without a style named Normal first, a named table leaves the object's colour and lineweight.
  static const PlotStyleTable namedWithoutNormal = [] {
    PlotStyleTable t = newNamedTable();
    t.styles[0].name = "Style_1";
    t.styles[0].rgb = 0x0000FF;
    return t;
  }();

  struct Case {
    const PlotStyleTable* table;
    int aci;
    std::optional<std::uint32_t> trueColor;
    std::uint32_t rgb;
    double lineweightMm;
    const char* note;
  } cases[] = {
      {nullptr, 1, std::nullopt, 0xFF0000, 0.30, "no table: the object's colour"},
      {nullptr, 7, std::nullopt, 0x000000, 0.30, "no table: 7 is black on paper"},
      {nullptr, 3, 0x123456, 0x123456, 0.30, "no table: true colour"},
      {&acad, 1, std::nullopt, 0xFF0000, 0.30, "acad.ctb keeps red red"},
      {&acad, 7, std::nullopt, 0x000000, 0.30, "acad.ctb: 7 on paper"},
      {&acad, 3, 0xABCDEF, 0xABCDEF, 0.30, "acad.ctb keeps a true colour"},
      {&acad, 0, std::nullopt, 0x000000, 0.30, "unresolved colour reads as 7"},
      {&mono, 1, std::nullopt, 0x000000, 0.30, "monochrome.ctb makes red black"},
      {&mono, 3, 0x00FF00, 0x000000, 0.30, "monochrome.ctb makes a true colour black"},
      {&styled, 1, std::nullopt, 0x4C4C4C, 0.30, "grayscale keeps red's lightness"},
      {&styled, 2, std::nullopt, 0x808080, 0.30, "screening 50 makes black grey"},
      {&styled, 3, std::nullopt, 0x00FF00, 0.50, "the style's lineweight"},
      {&styled, 4, std::nullopt, 0x00FFFF, 0.30, "index beyond the list: the object's"},
      {&styled, 7, std::nullopt, 0x00FF00, 0.30, "7 with a colour of its own"},
      {&named, 1, std::nullopt, 0x0000FF, 0.25, "named table: style Normal"},
      {&namedWithoutNormal, 1, std::nullopt, 0xFF0000, 0.30, "named table without Normal"},
  };
  for (const auto& c : cases) {
    // Every case passes an object lineweight of 0.30 mm, so an expected 0.30 means the table left
    // it alone.
    Pen pen = applyPlotStyle(c.table, c.aci, c.trueColor, 0.30);
    EXPECT_EQ(pen.rgb, c.rgb) << c.note;
    EXPECT_DOUBLE_EQ(pen.lineweightMm, c.lineweightMm) << c.note;
  }
}

}  // namespace
}  // namespace vel::host
