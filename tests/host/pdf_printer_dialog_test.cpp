// The PDF printer asking for its file name, with the save dialog scripted: what it proposes, where
// the answer puts the PDF, and how a dialog without an answer fails the plot.
#include "host/plot/pdf_printer_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "failure_of.h"
#include "pdf_printer_fixture.h"
#include "pdf_tools.h"
#include "vel/host.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;
using Outcome = SaveDialogAnswer::Outcome;

std::shared_ptr<ScriptedSaveDialog> answering(Outcome outcome, Text name = {}, Text why = {}) {
  auto dialog = std::make_shared<ScriptedSaveDialog>([=](const SaveDialogRequest&) {
    return SaveDialogAnswer{outcome, name, why};
  });
  setSaveDialog(dialog);
  return dialog;
}

TEST(PdfPrinterNames, ProposedNameAndWhereAnAnswerPutsThePdf) {
  EXPECT_EQ(proposedPdfName(u"plan.dxf"), u"planModel (1).pdf");
  EXPECT_EQ(proposedPdfName(u"a.b.dxf"), u"a.bModel (1).pdf");
  EXPECT_EQ(proposedPdfName(u".dxf"), u".dxfModel (1).pdf");
  EXPECT_EQ(proposedPdfName(u""), u"DrawingModel (1).pdf");

  const fs::path folder = "/srv/out";
  struct Case {
    Text name;
    fs::path path;
  } cases[] = {
      {u"/tmp/平面-001.pdf", "/tmp/平面-001.pdf"},
      {u"/tmp/A.PDF", "/tmp/A.PDF"},
      {u"/tmp/plan-003", "/tmp/plan-003.pdf"},  // the printer's extension is added
      {u"plan-001.pdf", "/srv/out/plan-001.pdf"},
      {u"sub/plan", "/srv/out/sub/plan.pdf"},
      {u"a.pd", "/srv/out/a.pd.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(savedPdfPath(c.name, folder), c.path) << toUtf8(c.name);
}

TEST(PdfPrinterDeviceFile, SaveDialogTimeout) {
  const std::string head = "name = P\ndriver = pdf-printer\n";
  const std::string paper = "[paper]\ncanonical = A4\nsize = 210 x 297\n";
  EXPECT_EQ(parseDeviceConfig(head + paper, "p").saveDialogTimeoutSeconds, 60);
  EXPECT_EQ(
      parseDeviceConfig(head + "save_dialog_timeout = 2.5\n" + paper, "p").saveDialogTimeoutSeconds,
      2.5);
  for (const char* bad : {"0", "-1", "86401", "soon", "1 2"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseDeviceConfig(head + "save_dialog_timeout = " + bad + "\n" + paper, "p"),
                 Failure);
  }
}

TEST_F(PdfPrinterPlot, AsksWithTheDrawingsNameAndWritesWhereTheAnswerSays) {
  fs::path chosen = scratch / "chosen" / "平面-001.pdf";
  fs::create_directories(chosen.parent_path());
  auto dialog = answering(Outcome::kSaved, fromUtf8(chosen.string()));
  ASSERT_EQ(plotToDevice(), kTrue);

  ASSERT_EQ(dialog->requests().size(), 1u);
  SaveDialogRequest asked = dialog->requests()[0];
  EXPECT_EQ(asked.title, u"另存 PDF 文件为");
  EXPECT_EQ(asked.proposedName, u"planModel (1).pdf");
  EXPECT_EQ(asked.folder, fromUtf8(outputFolder().string()));
  EXPECT_EQ(asked.timeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(testing::pageCount(chosen), 1);
  EXPECT_FALSE(fs::exists(outputFolder()) && !fs::is_empty(outputFolder()));

  // A bare name goes to the device's folder, made when missing as for a plot without a dialog.
  answering(Outcome::kSaved, u"bare");
  ASSERT_EQ(plotToDevice(), kTrue);
  EXPECT_EQ(testing::pageCount(outputFolder() / "bare.pdf"), 1);
}

// A printer whose dialog was not answered, or could not be shown on the display there is, has
// printed nothing, here or anywhere else: the plot fails and says why (the reason of a dialog
// not shown passed on, nobody blamed for not answering).
TEST_F(PdfPrinterPlot, CancelTimeoutAndADialogNotShownFailThePlotAndWriteNothing) {
  struct Case {
    Outcome outcome;
    Long number;
    const char* told;
  } cases[] = {
      {Outcome::kCancelled, acad::herr::kUserCancelled, "已取消"},
      {Outcome::kTimedOut, acad::herr::kUserCancelled, "1.5 秒内无人应答"},
      {Outcome::kNotShown, acad::herr::kNotAvailable, "保存对话框无法显示（font missing）"},
  };
  for (const Case& c : cases) {
    answering(c.outcome, u"would-be", u"font missing");
    Failure f = testing::failureOf([&] { plotToDevice(); });
    EXPECT_EQ(f.number(), c.number);
    EXPECT_NE(toUtf8(f.description()).find(c.told), std::string::npos) << toUtf8(f.description());
  }
  EXPECT_FALSE(fs::exists(outputFolder()));
  EXPECT_FALSE(fs::exists(scratch / "would-be.pdf"));
}

// The sheet said before a plot to the device goes with that plot's dialog only, and each file a
// plot to the device wrote is told afterwards, in order.
TEST_F(PdfPrinterPlot, TheSheetSaidGoesWithThatPlotsDialogAndItsFileIsTold) {
  const fs::path chosen = scratch / "chosen.pdf";
  auto dialog = answering(Outcome::kSaved, fromUtf8(chosen.string()));
  doc->Plot()->SetSheetNumber(7);
  ASSERT_EQ(plotToDevice(), kTrue);
  ASSERT_EQ(plotToDevice(), kTrue);
  ASSERT_EQ(dialog->requests().size(), 2u);
  EXPECT_EQ(dialog->requests()[0].sheet, 7);
  EXPECT_EQ(dialog->requests()[1].sheet, 0);
  const Text path = fromUtf8(chosen.string());
  EXPECT_EQ(deviceOutputs(doc), (std::vector<Text>{path, path}));
  EXPECT_THROW(doc->Plot()->SetSheetNumber(-1), Failure);
}

// No dialog where no display is: the plot goes where it went before there was a dialog, and the
// user hears of it once, not for every frame of a batch.
TEST_F(PdfPrinterPlot, WithoutADisplayWritesIntoTheFolderAndSaysSoOnce) {
  answering(Outcome::kNoDisplay, {}, u"DISPLAY is not set");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(plotToDevice(), kTrue);
  ASSERT_EQ(plotToDevice(), kTrue);
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::pageCount(outputFolder() / "plan-Model.pdf"), 1);
  EXPECT_EQ(testing::pageCount(outputFolder() / "plan-Model-2.pdf"), 1);
  std::size_t first = told.find("DISPLAY is not set");
  ASSERT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find("DISPLAY is not set", first + 1), std::string::npos) << told;
}

// A program that set no dialog plots as before: straight into the folder, silently.
TEST_F(PdfPrinterPlot, WithoutADialogWritesIntoTheFolder) {
  ASSERT_EQ(plotToDevice(), kTrue);
  EXPECT_EQ(testing::pageCount(outputFolder() / "plan-Model.pdf"), 1);
}

}  // namespace
}  // namespace vel::host
