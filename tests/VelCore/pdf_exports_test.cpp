// The PDF exports with the real converter and viewer objects registered by class name: plot files
// from the host, PDFs in a temporary folder, results read back with qpdf and poppler. Stand-in
// objects are used only where a test is about what the export does around the object.
#include <cstdlib>
#include <set>

#include "kernel_fixture.h"
#include "pdf/sample_pdfs.h"
#include "vel/pdf_automation.h"
#include "vel/pdf_classes.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

const Text kDistillerClass = u"PdfDistiller.PdfDistiller.1";

class PdfExports : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    pdf::registerPdfClasses();
  }
  void TearDown() override {
    pdf::registerPdfClasses();  // brings back what a test removed or replaced
    KernelTest::TearDown();
  }

  static Long lastErrorNumber() {
    AnsiText description;
    return VelLastError(description);
  }

  // The sample drawing's first frame plotted to a file by the PDF printer: PostScript.
  fs::path plotSampleFrame(const std::string& name) {
    auto app =
        std::dynamic_pointer_cast<acad::AcadApplication>(createObject(u"AutoCAD.Application"));
    auto doc = app->Documents()->Open(
        fromUtf8((fs::path(VEL_SOURCE_DIR) / "examples/frames_r2018_utf8.dxf").string()));
    auto layout = doc->ActiveLayout();
    layout->SetConfigName(u"Adobe PDF");
    layout->SetCanonicalMediaName(u"A4");
    layout->SetStyleSheet(u"acad.ctb");
    layout->SetPaperUnits(1);
    layout->SetWindowToPlot({0, 0}, {210, 297});
    layout->SetPlotType(4);
    layout->SetStandardScale(0);
    fs::path plot = dir / name;
    EXPECT_EQ(doc->Plot()->PlotToFile(fromUtf8(plot.string())), kTrue);
    return plot;
  }
};

// --- PltToPdf
// --------------------------------------------------------------------------------------

// What a stand-in converter is told to do and what it was asked.
struct ConverterScript {
  enum class Answer { One, Raises } answer = Answer::One;
  int created = 0;
  Text plotFile, pdfFile, jobOptions;
};

class ScriptedConverter final : public pdf::PdfDistiller {
 public:
  explicit ScriptedConverter(std::shared_ptr<ConverterScript> script)
      : script_(std::move(script)) {}
  Integer FileToPDF(const Text& plotFile, const Text& pdfFile, const Text& jobOptions) override {
    script_->plotFile = plotFile;
    script_->pdfFile = pdfFile;
    script_->jobOptions = jobOptions;
    if (script_->answer == ConverterScript::Answer::Raises) throw Failure(err::kInvalidCall);
    return 1;
  }

 private:
  std::shared_ptr<ConverterScript> script_;
};

std::shared_ptr<ConverterScript> useScriptedConverter() {
  auto script = std::make_shared<ConverterScript>();
  registerClass(kDistillerClass, [script] {
    ++script->created;
    return std::make_shared<ScriptedConverter>(script);
  });
  return script;
}

TEST_F(PdfExports, PlotFileBecomesAPdfWithItsTextAndLeavesNeitherLogNorPlotFile) {
  fs::path plot = plotSampleFrame("Plan-001.plt");
  ASSERT_TRUE(fs::exists(plot));

  EXPECT_EQ(PltToPdf(plot.string(), (dir / "Plan-001").string()), 1);
  fs::path pdf = dir / "Plan-001.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  std::string text = runCommand("pdftotext " + quoted(pdf) + " -");
  EXPECT_NE(text.find("结构平面图"), std::string::npos) << text;
  EXPECT_NE(text.find("S-01"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "Plan-001.log"));
  EXPECT_FALSE(fs::exists(plot));
  EXPECT_EQ(lastErrorNumber(), 0);
}

TEST_F(PdfExports, PostScriptThatFailsToConvertGivesTheConvertersZeroAndIsStillCleanedUp) {
  std::string plot = write("broken.plt", "%!PS\n/undefinedthing load\nshowpage\n");
  EXPECT_EQ(PltToPdf(plot, (dir / "broken.pdf").string()), 0);
  EXPECT_FALSE(fs::exists(dir / "broken.pdf"));
  EXPECT_FALSE(fs::exists(dir / "broken.log"));
  EXPECT_FALSE(fs::exists(plot));
}

TEST_F(PdfExports, PdfNameGetsItsEndingAndTheLogBesideItGoes) {
  struct Case {
    const char* given;
    const char* converted;
    const char* log;
  } cases[] = {
      {"Plan-001", "Plan-001.pdf", "Plan-001.log"},
      {"A.PDF", "A.PDF", "A.log"},
      {"b.Pdf", "b.Pdf", "b.log"},
      {"c", "c.pdf", "c.log"},
      {"d.pdf.bak", "d.pdf.bak.pdf", "d.pdf.bak.log"},
  };
  auto script = useScriptedConverter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    std::string plot = write("frame.plt", "%!PS\n");
    std::string log = write(c.log, "log");
    EXPECT_EQ(PltToPdf(plot, (dir / c.given).string()), 1);
    EXPECT_EQ(toUtf8(script->pdfFile), (dir / c.converted).string());
    EXPECT_EQ(toUtf8(script->plotFile), plot);
    EXPECT_EQ(script->jobOptions, u"");
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(plot));
  }
}

TEST_F(PdfExports, AnyStepThatFailsGivesMinusOneWithoutReportingIt) {
  enum class Converter { Answers, Raises, Missing };
  struct Case {
    const char* what;
    bool plotName;  // false: an empty plot file name
    bool pdfName;
    Converter converter;
    bool logExists;
    bool plotExists;
    int created;     // converters made
    bool plotStays;  // the plot file is there afterwards
  } cases[] = {
      {"empty plot name", false, true, Converter::Answers, true, true, 0, true},
      {"empty PDF name", true, false, Converter::Answers, true, true, 0, true},
      {"converter not installed", true, true, Converter::Missing, true, true, 0, true},
      {"conversion raises", true, true, Converter::Raises, true, true, 1, true},
      {"no plot file to delete", true, true, Converter::Answers, true, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto script = useScriptedConverter();
    if (c.converter == Converter::Raises) script->answer = ConverterScript::Answer::Raises;
    if (c.converter == Converter::Missing) unregisterClass(kDistillerClass);
    fs::path plot = dir / "frame.plt";
    fs::remove(plot);
    if (c.plotExists) write("frame.plt", "%!PS\n");
    fs::remove(dir / "out.log");
    if (c.logExists) write("out.log", "log");

    EXPECT_EQ(PltToPdf(c.plotName ? plot.string() : "", c.pdfName ? (dir / "out").string() : ""),
              -1);
    EXPECT_EQ(lastErrorNumber(), 0);
    EXPECT_EQ(script->created, c.created);
    EXPECT_EQ(fs::exists(plot), c.plotStays);
  }
}

// A converter that could not write its log (a full disk) has still answered: the frame is not
// made a second time through the PDF printer, away from the folder that has no room.
TEST_F(PdfExports, ALogTheConverterCouldNotWriteIsNoFailure) {
  auto script = useScriptedConverter();
  write("frame.plt", "%!PS\n");
  fs::remove(dir / "out.log");
  EXPECT_EQ(PltToPdf((dir / "frame.plt").string(), (dir / "out").string()), 1);
  EXPECT_EQ(lastErrorNumber(), 0);
  EXPECT_FALSE(fs::exists(dir / "frame.plt"));
}

// --- AppendPDFs
// ------------------------------------------------------------------------------------

class AppendPdfs : public PdfExports {
 protected:
  void SetUp() override {
    PdfExports::SetUp();
    members = dir / "parts";
    fs::create_directories(members);
  }

  void member(int number, const std::vector<SamplePage>& pages) {
    writeSamplePdf(members / (std::to_string(number) + ".pdf"), pages);
  }
  // A one-page A4 member whose page reads "m<number>".
  void member(int number) { member(number, {{kA4Short, kA4Long, "m" + std::to_string(number)}}); }

  std::set<int> membersLeft(int count) const {
    std::set<int> left;
    for (int m = 1; m <= count; ++m)
      if (fs::exists(members / (std::to_string(m) + ".pdf"))) left.insert(m);
    return left;
  }

  fs::path members;
};

// The merge turns no page by its width: a wide page may be a sheet that was plotted as it lies.
// What a page shows turned, it was given before, and keeps, in the first member as in the others.
TEST_F(AppendPdfs, MembersFollowInOrderKeepingTheirSizesAndRotations) {
  member(1, {{kA4Long, kA4Short, "m1p1"}, {kA4Short, kA4Long, "m1p2"}});
  member(2, {{kA3Long, kA4Long, "m2p1"}, {kA4Long, kA4Short, "m2p2"}});
  member(3, {{kA4Short, kA4Long, "m3p1"}});
  for (const char* turn : {"--rotate=270:2 parts/1.pdf", "--rotate=90:1 parts/3.pdf"})
    ASSERT_EQ(runCommand("cd " + quoted(dir) + " && qpdf --replace-input " + turn + "; echo $?"),
              "0\n");
  fs::path target = dir / "Set.pdf";

  // Blanks around the folder and no separator at its end.
  EXPECT_EQ(AppendPDFs("  " + members.string() + "  ", target.string(), 3, kFalse), kTrue);
  EXPECT_EQ(lastErrorNumber(), 0);

  ASSERT_TRUE(qpdfChecks(target));
  EXPECT_EQ(pagesOf(target),
            (std::vector<PageFacts>{
                {842, 595, 0}, {595, 842, 270}, {1191, 842, 0}, {842, 595, 0}, {595, 842, 90}}));
  EXPECT_EQ(pageTextsOf(target),
            (std::vector<std::string>{"m1p1", "m1p2", "m2p1", "m2p2", "m3p1"}));
  EXPECT_EQ(membersLeft(3), (std::set<int>{1, 2, 3}));
}

TEST_F(AppendPdfs, MembersAndTheirFolderGoOnlyAfterASaveAndOnlyAsFarAsTheyAreThere) {
  struct Case {
    const char* what;
    std::set<int> present;
    int count;
    bool saveFails;
    bool strayFile;  // a file of someone else's in the members' folder
    VBool result;
    std::vector<std::string> merged;  // page texts of the target; empty: no target
    std::set<int> left;
    bool folderLeft;
  } cases[] = {
      {"all saved", {1, 2}, 2, false, false, kTrue, {"m1", "m2"}, {}, false},
      {"one member only", {1}, 1, false, false, kTrue, {"m1"}, {}, false},
      {"a missing member is left out, answers false and ends the deleting",
       {1, 3},
       3,
       false,
       false,
       kFalse,
       {"m1", "m3"},
       {3},
       true},
      {"the folder holds more than the members",
       {1, 2},
       2,
       false,
       true,
       kTrue,
       {"m1", "m2"},
       {},
       true},
      {"the save fails", {1, 2}, 2, true, false, kFalse, {}, {1, 2}, true},
      {"no first member", {2}, 2, false, false, kFalse, {}, {2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(members);
    fs::create_directories(members);
    for (int m : c.present) member(m);
    if (c.strayFile) std::ofstream(members / "notes.txt") << "keep";
    fs::path target = c.saveFails ? dir / "missing" / "Set.pdf" : dir / "Set.pdf";
    fs::remove(target);

    EXPECT_EQ(AppendPDFs(members.string() + "/", target.string(), c.count, kTrue), c.result);
    EXPECT_EQ(lastErrorNumber(), 0);
    if (c.merged.empty()) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(pageTextsOf(target), c.merged);
    }
    EXPECT_EQ(membersLeft(c.count), c.left);
    EXPECT_EQ(fs::exists(members), c.folderLeft);
  }
}

// The members that open are still merged, but the caller learns that a sheet is missing.
TEST_F(AppendPdfs, AMemberThatIsNoPdfIsLeftOutAndTheAnswerIsFalse) {
  member(1);
  std::ofstream(members / "2.pdf") << "not a PDF";
  member(3);
  fs::path target = dir / "Set.pdf";
  EXPECT_EQ(AppendPDFs(members.string(), target.string(), 3, kFalse), kFalse);
  EXPECT_EQ(pageTextsOf(target), (std::vector<std::string>{"m1", "m3"}));
}

TEST_F(AppendPdfs, WithoutTheViewerTheCallerLearnsWhyWithoutItsDocumentsNot) {
  struct Case {
    const char* missing;
    Long lastError;
  } cases[] = {
      {"AcroExch.App", err::kCannotCreateObject},
      {"AcroExch.AVDoc", 0},
      {"AcroExch.PDDoc", 0},
  };
  member(1);
  member(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    pdf::registerPdfClasses();
    // Held here so that the viewer outlives the call: only its exit ends it.
    ObjectRef viewer = createObject(u"AcroExch.App");
    unregisterClass(fromUtf8(c.missing));
    fs::path target = dir / "Set.pdf";

    EXPECT_EQ(AppendPDFs(members.string(), target.string(), 2, kTrue), kFalse);
    EXPECT_EQ(lastErrorNumber(), c.lastError);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(membersLeft(2), (std::set<int>{1, 2}));
    if (c.lastError == 0) {
      EXPECT_THROW(getObject(u"AcroExch.App"), Failure) << "not exited";
    }
  }
}

// A member document that opens but whose pages cannot be reached: a failure in the middle of the
// merge.
class PagelessDocument final : public pdf::AcroPDDoc {
 public:
  VBool Open(const Text&) override { return kTrue; }
  Long GetNumPages() override { return 1; }
  pdf::PDPageRef AcquirePage(Long) override { return nullptr; }
  VBool InsertPages(Long, const pdf::PDDocRef&, Long, Long, VBool) override { return kFalse; }
  VBool Save(Integer, const Text&) override { return kFalse; }
  VBool Close() override { return kTrue; }
};

TEST_F(AppendPdfs, AFailureWhileMergingDeletesNothingAndQuitsTheViewer) {
  member(1);
  member(2);
  registerClass(u"AcroExch.PDDoc", [] { return std::make_shared<PagelessDocument>(); });
  ObjectRef viewer = createObject(u"AcroExch.App");
  fs::path target = dir / "Set.pdf";

  EXPECT_EQ(AppendPDFs(members.string(), target.string(), 2, kTrue), kFalse);
  EXPECT_EQ(lastErrorNumber(), 0);
  EXPECT_THROW(getObject(u"AcroExch.App"), Failure) << "not exited";
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(membersLeft(2), (std::set<int>{1, 2}));
}

TEST_F(PdfExports, NamesArriveInTheAnsiCodePage) {
  setenv("VELORA_ACP", "936", 1);
  refreshAnsiCodePage();
  auto script = useScriptedConverter();
  fs::path folder = dir / fs::path(u8"图纸");
  fs::create_directories(folder);
  writeSamplePdf(folder / "1.pdf", {{kA4Short, kA4Long, "m1"}});
  std::ofstream(folder / fs::path(u8"总图.plt")) << "%!PS\n";
  std::ofstream(folder / fs::path(u8"总图.log")) << "log";

  VBool merged = AppendPDFs(toAnsi(fromUtf8((dir / fs::path(u8"图纸")).string())),
                            toAnsi(fromUtf8((dir / fs::path(u8"合订.pdf")).string())), 1, kFalse);
  Integer converted = PltToPdf(toAnsi(fromUtf8((folder / fs::path(u8"总图.plt")).string())),
                               toAnsi(fromUtf8((folder / fs::path(u8"总图")).string())));
  setenv("VELORA_ACP", "65001", 1);
  refreshAnsiCodePage();

  EXPECT_EQ(merged, kTrue);
  EXPECT_TRUE(fs::exists(dir / fs::path(u8"合订.pdf")));
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(toUtf8(script->pdfFile), (folder / fs::path(u8"总图.pdf")).string());
  EXPECT_FALSE(fs::exists(folder / fs::path(u8"总图.plt")));
}

}  // namespace
}  // namespace vel::testing
