// The PDF printer plotting to the device on a display: its save dialog comes up as real windows,
// another process answers it as the PDF helper does, and the PDF is where the answer says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dialog_answerer.h"
#include "failure_of.h"
#include "pdf_printer_fixture.h"
#include "pdf_tools.h"
#include "vel/platform/x11/x11_save_dialog.h"
#include "xvfb_server.h"

namespace vel::host {
namespace {

namespace fs = std::filesystem;
using testing::DialogAnswerer;

class PdfPrinterOnDisplay : public PdfPrinterPlot {
 protected:
  static void SetUpTestSuite() { server = std::make_unique<testing::XvfbServer>(); }
  static void TearDownTestSuite() { server.reset(); }

  void SetUp() override {
    if (server->displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
    PdfPrinterPlot::SetUp();
    setSaveDialog(makeX11SaveDialog(server->displayName().c_str()));
  }

  double timeoutSeconds() const override { return 20; }

  static std::unique_ptr<testing::XvfbServer> server;
};

std::unique_ptr<testing::XvfbServer> PdfPrinterOnDisplay::server;

TEST_F(PdfPrinterOnDisplay, TheAnsweredNameGetsThePdf) {
  fs::path chosen = scratch / "出图" / "plan-001.pdf";
  fs::create_directories(chosen.parent_path());
  {
    DialogAnswerer helper(
        server->displayName(),
        {.title = u"另存 PDF 文件为", .name = fromUtf8(chosen.string()), .button = u"保存(&S)"});
    ASSERT_EQ(plotToDevice(), kTrue);
    EXPECT_EQ(helper.finish().proposedName, "planModel (1).pdf");
  }
  EXPECT_EQ(testing::pageCount(chosen), 1);

  // A bare name, without the extension, lands in the device's folder as a PDF.
  DialogAnswerer helper(server->displayName(),
                        {.title = u"另存 PDF 文件为", .name = u"plan-002", .button = u"保存(&S)"});
  ASSERT_EQ(plotToDevice(), kTrue);
  EXPECT_TRUE(helper.finish().found);
  EXPECT_EQ(testing::pageCount(outputFolder() / "plan-002.pdf"), 1);
}

TEST_F(PdfPrinterOnDisplay, CancelFailsThePlotAndWritesNothing) {
  DialogAnswerer helper(server->displayName(),
                        {.title = u"另存 PDF 文件为", .name = u"never.pdf", .button = u"取消"});
  EXPECT_EQ(testing::failureOf([&] { plotToDevice(); }).number(), acad::herr::kUserCancelled);
  EXPECT_TRUE(helper.finish().found);
  EXPECT_FALSE(fs::exists(outputFolder() / "never.pdf"));
}

}  // namespace
}  // namespace vel::host
