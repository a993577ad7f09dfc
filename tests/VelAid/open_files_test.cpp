// OpenFiles through its export: the user's choice comes from a scripted file dialog, and the
// platform's dialog service writes it into the file buffer in the system's form, which the export
// then parses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vel/platform/file_dialog.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/velaid.h"

namespace vel {
namespace {

using namespace std::string_literals;

// The filter as the main window gives it: pairs ended by NUL, the whole by one more.
const AnsiText kFilter = "图形文件 (*.dxf;*.dwg)\0*.dxf;*.dwg\0所有文件 (*.*)\0*.*\0\0"s;

class OpenFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessageBoxBackend(boxes); }
  void TearDown() override {
    setFileDialogBackend(nullptr);
    setMessageBoxBackend(nullptr);
  }
  std::shared_ptr<ScriptedFileDialog> answer(std::vector<std::vector<Text>> answers) {
    auto dialog = std::make_shared<ScriptedFileDialog>(std::move(answers));
    setFileDialogBackend(dialog);
    return dialog;
  }
  Long open(Long mode) {
    return OpenFiles(&owner, toAnsi(u"添加图纸"), "/srv/dwg", kFilter, mode, 0, files);
  }
  std::vector<Text> texts() const {
    std::vector<Text> out;
    for (const Variant& v : files.toArray().items()) out.push_back(v.toText());
    return out;
  }

  std::shared_ptr<RecordingMessageBox> boxes = std::make_shared<RecordingMessageBox>();
  Long owner = 7;
  Variant files;
};

TEST_F(OpenFilesTest, ModeChoosesTheDialogAndItsFlags) {
  struct Case {
    Long mode;
    FileDialogKind kind;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {6148, FileDialogKind::kSave, 0x1804},
      {1, FileDialogKind::kOpen, 0x81200},
      {0, FileDialogKind::kOpen, 0x81000},
      {-1, FileDialogKind::kOpen, 0x81000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto dialog = answer({});
    open(c.mode);
    ASSERT_EQ(dialog->requests().size(), 1u);
    const FileDialogRequest& shown = dialog->requests().front();
    EXPECT_EQ(shown.kind, c.kind);
    EXPECT_EQ(shown.flags, c.flags);
    EXPECT_EQ(shown.owner, 7);
    EXPECT_EQ(shown.title, u"添加图纸");
    EXPECT_EQ(shown.initialDir, u"/srv/dwg");
    EXPECT_EQ(shown.filter, fromAnsi(kFilter));  // every NUL kept
    EXPECT_EQ(shown.file, Text(1023, u' '));
  }
}

TEST_F(OpenFilesTest, OneFileIsSplitIntoFolderWithSeparatorAndName) {
  for (Long mode : {1, 6148, 0}) {
    SCOPED_TRACE(mode);
    answer({{u"/srv/dwg/一层平面.dxf"}});
    EXPECT_EQ(open(mode), 1);
    EXPECT_EQ(files.toArray().lbound(), 0);
    EXPECT_EQ(texts(), (std::vector<Text>{u"/srv/dwg/", u"一层平面.dxf"}));
  }
  answer({{u"/a.dxf"}});
  EXPECT_EQ(open(1), 1);
  EXPECT_EQ(texts(), (std::vector<Text>{u"/", u"a.dxf"}));
}

TEST_F(OpenFilesTest, SeveralFilesGiveTheFolderAsTheDialogDoesThenTheNames) {
  answer({{u"/srv/dwg/a.dxf", u"/srv/dwg/b c.dxf", u"/srv/dwg/C.DXF"}});
  EXPECT_EQ(open(1), 3);
  EXPECT_EQ(texts(), (std::vector<Text>{u"/srv/dwg", u"a.dxf", u"b c.dxf", u"C.DXF"}));
  // The root keeps its separator, as a drive's root does.
  answer({{u"/a.dxf", u"/b.dxf"}});
  EXPECT_EQ(open(1), 2);
  EXPECT_EQ(texts(), (std::vector<Text>{u"/", u"a.dxf", u"b.dxf"}));
}

TEST_F(OpenFilesTest, CancelOrAnImpossibleChoiceReturnsMinusOneAndLeavesFilesAlone) {
  files = Variant(VariantArray(0, {Variant(Text(u"kept"))}));
  answer({{}, {u"/one/a.dxf", u"/two/b.dxf"}});
  EXPECT_EQ(open(1), -1);
  EXPECT_EQ(open(1), -1);
  EXPECT_EQ(texts(), std::vector<Text>{u"kept"});
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(OpenFilesTest, AChoiceLongerThanTheBufferIsStillReturnedWhole) {
  std::vector<Text> paths;
  for (int i = 0; i < 200; ++i)
    paths.push_back(u"/srv/dwg/drawing-" + fromUtf8(std::to_string(i)) + u".dxf");
  answer({paths});
  EXPECT_EQ(open(1), 200);
  EXPECT_EQ(texts().back(), u"drawing-199.dxf");
}

}  // namespace
}  // namespace vel
