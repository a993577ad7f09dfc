// The device, style and paper queries through the kernel's exports on the real host.
#include "host/plot/plot_devices.h"
#include "kernel_fixture.h"

namespace vel::testing {
namespace {

using core::AppRef;
using core::DocRef;

// Walks the list from lbound to ubound inclusive, converting each item from the ANSI form to
// UTF-8, so a list whose ubound is below its lbound gives an empty vector.
std::vector<std::string> utf8Items(const VArray<AnsiText>& list) {
  std::vector<std::string> out;
  for (Long i = list.lbound(); i <= list.ubound(); ++i) out.push_back(toUtf8(fromAnsi(list[i])));
  return out;
}

// Each test starts with the host's own device catalogue and a document from GetAcadApp; only the
// paper-list test swaps in a catalogue built from a folder.
class PlotQueries : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    AnsiText caption;
    ASSERT_EQ(GetAcadApp(app, doc, caption), kTrue);
  }
  void TearDown() override {
    // Puts the host's catalogue back, so a folder catalogue set by one test does not carry over
    // into the tests after it.
    host::setPlotDeviceCatalogue(nullptr);
    KernelTest::TearDown();
  }

  // A devices folder with one device of three papers.
  void useThreePaperDevice() {
    std::filesystem::create_directories(dir / "plotters");
    // Only the first paper gives a locale name; the test below shows that a paper without one
    // reports its canonical name in both places.
    write("plotters/plotter.device",
          "name = Plotter\ndriver = pdf\n"
          "[paper]\ncanonical = A4\nlocale = 甲四\nsize = 210 x 297\n"
          "[paper]\ncanonical = A3\nsize = 297 x 420\n"
          "[paper]\ncanonical = A2\nsize = 420 x 594\n");
    host::setPlotDeviceCatalogue(host::makeConfiguredDevices(dir / "plotters"));
  }

  AppRef app;
  DocRef doc;
};

// The list is zero-based, and the entry 无 comes first, ahead of the host's four devices.
TEST_F(PlotQueries, DevicesInTheHostsOrder) {
  VArray<AnsiText> devices;
  ASSERT_EQ(GetPlotDevices(doc, devices), kTrue);
  EXPECT_EQ(devices.lbound(), 0);
  EXPECT_EQ(utf8Items(devices), (std::vector<std::string>{"无", "Adobe PDF", "Velora PDF",
                                                          "Velora PNG", "Velora PostScript"}));
}

// Of the four empty files, .stb is left out, and so is Screening.CTB, because its extension is
// upper case.
TEST_F(PlotQueries, OnlyColourDependentTablesWithTheLowerCaseExtension) {
  for (const char* name : {"acad.ctb", "monochrome.ctb", "acad.stb", "Screening.CTB"})
    write(name, "");
  app->Preferences()->Files()->SetPrinterStyleSheetPath(fromUtf8(dir.string()));
  VArray<AnsiText> styles;
  ASSERT_EQ(GetPlotStyles(doc, styles), kTrue);
  EXPECT_EQ(utf8Items(styles), (std::vector<std::string>{"acad.ctb", "monochrome.ctb"}));

  // A folder holding only a named-table file still counts as success: the list comes back sized
  // but empty (ubound -1), not unsized.
  std::filesystem::create_directories(dir / "none");
  write("none/acad.stb", "");
  app->Preferences()->Files()->SetPrinterStyleSheetPath(fromUtf8((dir / "none").string()));
  EXPECT_EQ(GetPlotStyles(doc, styles), kTrue);
  EXPECT_TRUE(styles.isSized());
  EXPECT_EQ(styles.ubound(), -1);
}

// The list is pre-sized to ten entries with a value in the last one, so a ubound of 2 afterwards
// shows the list is replaced, not merged. Asking for a device's papers also makes that device the
// active layout's configuration, under the name given inside its file.
TEST_F(PlotQueries, PaperListIsReplacedAndTheDeviceStaysConfigured) {
  useThreePaperDevice();
  VArray<PaperEntry> papers;
  papers.redim(0, 9);
  papers[9].CanonicalName = u"left over";
  ASSERT_EQ(GetPaperList(doc, toAnsi(u"plotter"), papers), kTrue);
  ASSERT_EQ(papers.ubound(), 2);
  EXPECT_EQ(papers[0], (PaperEntry{u"A4", u"甲四"}));
  EXPECT_EQ(papers[1], (PaperEntry{u"A3", u"A3"}));
  EXPECT_EQ(papers[2].CanonicalName, u"A2");
  EXPECT_EQ(doc->ActiveLayout()->ConfigName(), u"Plotter");

  // An unknown device returns false without recording an error, and the papers from the previous
  // call stay as they were.
  EXPECT_EQ(GetPaperList(doc, toAnsi(u"No such plotter"), papers), kFalse);
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 0);
  EXPECT_EQ(papers.ubound(), 2);
}

TEST_F(PlotQueries, PaperSizeOfTheShippedPdfPrinter) {
  double width = -1, height = -1;
  // The sizes are the shipped printer's values at single precision, not round numbers, so they are
  // compared as doubles.
  ASSERT_EQ(GetPaperSize(doc, toAnsi(u"Adobe PDF"), toAnsi(u"A3"), width, height), kTrue);
  EXPECT_DOUBLE_EQ(width, 297.031829833984);
  EXPECT_DOUBLE_EQ(height, 420.158325195313);
  // Querying a paper's size also selects that paper on the active layout.
  EXPECT_EQ(doc->ActiveLayout()->CanonicalMediaName(), u"A3");

  // An unknown paper: false, the sizes as they were, the device set all the same.
  width = height = -1;
  EXPECT_EQ(GetPaperSize(doc, toAnsi(u"Velora PDF"), toAnsi(u"A9"), width, height), kFalse);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
  EXPECT_EQ(doc->ActiveLayout()->ConfigName(), u"Velora PDF");
  AnsiText description;
  EXPECT_EQ(VelLastError(description), 0);
}

TEST_F(PlotQueries, WithoutADocumentEveryQueryIsFalse) {
  DocRef none;
  VArray<AnsiText> list;
  VArray<PaperEntry> papers;
  double w = 0, h = 0;
  EXPECT_EQ(GetPlotDevices(none, list), kFalse);
  EXPECT_EQ(GetPlotStyles(none, list), kFalse);
  EXPECT_EQ(GetPaperList(none, toAnsi(u"Adobe PDF"), papers), kFalse);
  EXPECT_EQ(GetPaperSize(none, toAnsi(u"Adobe PDF"), toAnsi(u"A4"), w, h), kFalse);
  EXPECT_FALSE(list.isSized());
}

// The result is the style-sheet folder and the name joined with a slash. Unlike the paper queries,
// a missing application records an error as well as returning an empty text.
TEST_F(PlotQueries, EditPlotStylesJoinsTheStyleFolderAndTheName) {
  app->Preferences()->Files()->SetPrinterStyleSheetPath(u"/Styles");
  EXPECT_EQ(EditPlotStyles(app, toAnsi(u"acad.ctb")), u"/Styles/acad.ctb");
  AppRef none;
  EXPECT_EQ(EditPlotStyles(none, toAnsi(u"acad.ctb")), u"");
  AnsiText description;
  EXPECT_NE(VelLastError(description), 0);
}

}  // namespace
}  // namespace vel::testing
