// `velora add-drawings` with a scripted open dialog: the choices go through OpenFiles and
// AddToList as the main window's would.
#include "VelMain/commands/add_drawings_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "vel/platform/file_dialog.h"
#include "vel/platform/message_box.h"

namespace vel {
namespace {

// Each test starts with a message box that only records, and TearDown sets both backends back to
// nullptr so that no scripted dialog or recorder stays installed for the next test.
class AddDrawingsTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessageBoxBackend(std::make_shared<RecordingMessageBox>()); }
  void TearDown() override {
    setFileDialogBackend(nullptr);
    setMessageBoxBackend(nullptr);
  }
  // Each inner vector is the set of files one dialog returns, in order; once the script has no
  // answers left the dialog reads as a cancel, and the dialog is returned so that the test can
  // read the requests it was shown.
  std::shared_ptr<ScriptedFileDialog> answer(std::vector<std::vector<Text>> answers) {
    auto dialog = std::make_shared<ScriptedFileDialog>(std::move(answers));
    setFileDialogBackend(dialog);
    return dialog;
  }
  // The job's folder becomes the first dialog's initial folder; the default "/srv/dwg" matches the
  // paths in the scripted answers.
  int run(const std::string& folder = "/srv/dwg") {
    app::AddDrawingsJob job;
    job.folder = folder;
    return app::runAddDrawings(job, out, err);
  }
  std::ostringstream out, err;
};

// Trace: a, b and c are added; B.DXF matches b when letter case is ignored; d is added, while
// A.dxf and the second d are duplicates; the fourth dialog has no answer and ends the loop.
TEST_F(AddDrawingsTest, EveryChoiceUntilCancelIsListedOnceWhateverTheLetterCase) {
  auto dialog = answer({
      {u"/srv/dwg/a.dxf", u"/srv/dwg/b.dxf", u"/srv/dwg/c.dxf"},
      {u"/SRV/DWG/B.DXF"},
      {u"/srv/dwg/d.dxf", u"/srv/dwg/A.dxf", u"/srv/dwg/d.dxf"},
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(out.str(), "/srv/dwg/a.dxf\n/srv/dwg/b.dxf\n/srv/dwg/c.dxf\n/srv/dwg/d.dxf\n");

  // A multi-select open dialog each time, with the drawings' filter, opening where the last
  // choice was made.
  const auto& shown = dialog->requests();
  // Four requests: the three answered dialogs and the cancelled one.
  ASSERT_EQ(shown.size(), 4u);
  std::vector<Text> folders;
  for (const FileDialogRequest& r : shown) {
    EXPECT_EQ(r.kind, FileDialogKind::kOpen);
    EXPECT_EQ(r.flags, ofn::kExplorer | ofn::kFileMustExist | ofn::kAllowMultiSelect);
    EXPECT_EQ(r.title, u"添加图纸");
    auto filter = parseFileFilter(r.filter);
    ASSERT_EQ(filter.size(), 2u);
    EXPECT_EQ(filter[0].patterns, (std::vector<Text>{u"*.dwg", u"*.dxf"}));
    EXPECT_EQ(filter[1].patterns, std::vector<Text>{u"*.*"});
    folders.push_back(r.initialDir);
  }
  // The expected list pins each initial folder: the job's folder first, then the folder of the
  // previous answer.
  EXPECT_EQ(folders, (std::vector<Text>{u"/srv/dwg", u"/srv/dwg", u"/SRV/DWG/", u"/srv/dwg"}));
}

// An empty script cancels the first dialog; this still counts as done (status 0), and the reason
// goes to stderr.
TEST_F(AddDrawingsTest, ACancelAtOnceListsNothingAndSaysSo) {
  answer({});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "velora: no drawings chosen\n");
}

}  // namespace
}  // namespace vel
