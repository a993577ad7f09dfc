/*
 * Drives the installer wizard Form1 through a recording Form1Port and a recording message box,
 * checking page texts, which controls show, the copy, cancelling, the shortcut and host checks,
 * and the folder box. Port hands Form1 a FilesTarget that logs each written and undone path below
 * the product folder it was given, and counts pumpEvents calls, running onPump on each one so a
 * test can act in the middle of the copy. The Wizard fixture sets the message box backend before
 * it builds the form with eight one-byte entries and the default folder "/opt/", calls start(),
 * and clears the backend on teardown. The last tests check drawProgress on a raster and the
 * name-based FormModel interface the window uses.
 */
#include "Setup/Form1.h"

#include <gtest/gtest.h>

#include <memory>

#include "Setup/form_layout.h"
#include "vel/platform/message_box.h"
#include "vel/platform/raster_picture.h"
#include "vel/platform/text.h"

namespace vel::setup {
namespace {

using std::chrono::milliseconds;

// The files written and taken back, by their full paths.
struct Files {
  // The folder passed to installTarget; each logged path is this joined with the entry's path.
  std::filesystem::path product;
  // Both keep call order, so comparing the two vectors checks that files are undone in the order
  // they were written.
  std::vector<std::string> written, removed;
};

// Writes nothing anywhere; holdsOtherThan answering false means no existing file counts as one the
// user edited.
struct FilesTarget final : InstallTarget {
  Files& files;
  explicit FilesTarget(Files& f) : files(f) {}
  void writeFile(const std::filesystem::path& f, std::string_view) override {
    files.written.push_back(files.product / f);
  }
  bool holdsOtherThan(const std::filesystem::path&, std::string_view) override { return false; }
  void undoFile(const std::filesystem::path& f) override {
    files.removed.push_back(files.product / f);
  }
  void undoFolders() override {}
  void commit() override {}
};

// Tests set browsed (what the folder browser returns), host and shortcutFailure before acting;
// pumps and files are read afterwards.
struct Port final : Form1Port {
  RasterPicture picture{409, 25};
  Files files;
  Text browsed;
  bool host = true;
  int pumps = 0;
  std::function<void()> onPump;
  Text browseFolder(const Text&) override { return browsed; }
  PictureBox& progressPicture() override { return picture; }
  // The copy pumps twice per file, so eight files give the 16 that the walk-through expects.
  void pumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }
  void wait(milliseconds) override {}
  // Records the product folder so that the logged paths show where the form chose to install.
  std::unique_ptr<InstallTarget> installTarget(const std::filesystem::path& product) override {
    files.product = product;
    return std::make_unique<FilesTarget>(files);
  }
  bool hostInstalled() override { return host; }
  std::optional<Text> shortcutFailure;
  // An empty optional means the shortcut was made; a Text is the reason the form reports.
  std::optional<Text> createShortcut(const Text&) override { return shortcutFailure; }
};

struct Wizard : ::testing::Test {
  // Kept as a member so tests can read shown() after the form has used the backend.
  std::shared_ptr<RecordingMessageBox> boxes = std::make_shared<RecordingMessageBox>();
  PackageInfo info;
  // Eight bytes back the eight entries below, each of size 1 at offset i with an empty checksum.
  BytesSource source{"12345678"};
  Port port;
  std::unique_ptr<Form1> form;
  void SetUp() override {
    setMessageBoxBackend(boxes);
    info.shortName = u"Velora";
    info.title = u"CAD 批量打印";
    info.version = u"0.1.0";
    info.licence = u"许可\r\n协议";
    for (int i = 0; i < 8; ++i)
      info.entries.push_back({fromUtf8("f" + std::to_string(i + 1)), 1, i, {}});
    // Zero pace, so the copy does not slow the test; "/opt/" is the folder the box starts with.
    form = std::make_unique<Form1>(info, source, u"/opt/", port, milliseconds(0));
    form->start();
  }
  void TearDown() override { setMessageBoxBackend(nullptr); }
  // Looks a control up by name on each call, so it reflects the page shown at that moment.
  bool visible(const char* name) { return form->control(name).visible; }
};

TEST_F(Wizard, WalksThePagesWithTheirTexts) {
  // The caption joins shortName, title and "V" plus version, then the word for install.
  EXPECT_EQ(form->caption(), u"Velora-CAD 批量打印 V0.1.0安装");
  EXPECT_EQ(form->control("Label2").text, u"欢迎使用 Velora-CAD 批量打印 V0.1.0 安装向导");
  EXPECT_EQ(form->control("Label1").text,
            u"本程序将安装 Velora-CAD 批量打印 V0.1.0。\r\r建议您在继续之前关闭所有其它应用程序。"
            u"\r\r点击“下一步”继续，或者点击“取消”退出安装。");
  // Only the welcome frame shows at first, and there is no Back on the first page.
  EXPECT_TRUE(visible("Frame1"));
  EXPECT_FALSE(visible("Frame3"));
  EXPECT_FALSE(visible("BackCmd"));
  EXPECT_EQ(form->control("Text1").text, u"许可\r\n协议");
  // The licence box refuses pasting, so its text cannot be replaced by the user.
  EXPECT_FALSE(form->acceptsPaste("Text1"));

  form->clickNext();  // licence: decline selected, so Next is disabled
  EXPECT_EQ(form->pageIndex(), 1);
  EXPECT_EQ(form->control("Label5").text, u"请在继续之前仔细阅读以下重要信息！");
  // Next is disabled, so the second click below leaves the page index at 1.
  EXPECT_FALSE(form->control("NextCmd").enabled);
  form->clickNext();
  EXPECT_EQ(form->pageIndex(), 1);
  // Accepting enables Next; going back and forward again keeps the accepted choice.
  form->clickOption1();
  form->clickBack();
  form->clickNext();  // the choice is kept
  EXPECT_TRUE(form->control("NextCmd").enabled);
  form->clickNext();
  EXPECT_EQ(form->pageIndex(), 2);
  EXPECT_TRUE(visible("Frame3"));
  // The eight one-byte entries add up to far less than a megabyte, so the space line reads 0M.
  EXPECT_EQ(form->control("Label8").text, u"至少需要0M磁盘空间。");
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/opt/");

  // Typed without a trailing slash; installFolder below shows the form adds one.
  form->setFolderText(u"/srv/apps");
  Text copying;
  // Label10 is read while pumping, because the finish page overwrites it once the copy ends.
  port.onPump = [&] { copying = form->control("Label10").text; };
  form->clickNext();  // copies, then the finish page
  EXPECT_EQ(copying, u"安装程序正在安装“CAD 批量打印”到您的计算机中，请稍候...");
  EXPECT_EQ(form->installFolder(), u"/srv/apps/");
  EXPECT_EQ(port.files.written.size(), 8u);
  // The first write is f8, since the copy runs from the last entry to the first, below folder plus
  // shortName.
  EXPECT_EQ(port.files.written.front(), "/srv/apps/Velora/f8");
  // Two pumps for each of the eight files.
  EXPECT_EQ(port.pumps, 16);
  EXPECT_EQ(form->pageIndex(), 4);
  EXPECT_EQ(form->control("Label10").text,
            u"Velora-CAD 批量打印 V0.1.0 已成功安装。\r\r点击“完成”按钮退出安装程序。");
  // The finish text names the program inside the product folder and the desktop shortcut, which is
  // titled with title and version.
  EXPECT_EQ(
      form->control("Label11").text,
      u"程序位置：/srv/apps/Velora/Velora\r启动：双击桌面上的“CAD 批量打印 V0.1.0”，或在终端运行 "
      u"/srv/apps/Velora/Velora");
  EXPECT_TRUE(visible("Label11"));
  EXPECT_FALSE(visible("Label12"));
  // On the finish page the Cancel button becomes Finish and Next is hidden.
  EXPECT_EQ(form->control("Command3").text, u"完成(&F)");
  EXPECT_FALSE(visible("NextCmd"));
  EXPECT_FALSE(visible("Picture2"));
  form->clickCommand3();
  EXPECT_TRUE(form->ended());
  // Finishing normally exits with status 0 and shows no message box.
  EXPECT_EQ(form->exitStatus(), 0);
  EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(Wizard, CancelConfirmedMidCopyRollsBack) {
  form->clickNext();
  form->clickOption1();
  form->clickNext();
  // Answers are given in order: the first confirmation box gets No, the second Yes.
  boxes->scriptAnswers({mb::kNo, mb::kYes});
  int files = 0;
  port.onPump = [&] {
    // After the third file's second pump the user presses cancel; a first "No" changes nothing.
    if (port.pumps == 4) form->clickCommand3();
    if (port.pumps == 6) form->clickCommand3();
    (void)files;
  };
  form->clickNext();
  EXPECT_TRUE(form->ended());
  EXPECT_EQ(form->exitStatus(), 1);
  // The Yes comes on the third file's second pump, so three files were written.
  EXPECT_EQ(port.files.written.size(), 3u);
  // Every written file is taken back, in the order it was written.
  EXPECT_EQ(port.files.removed, port.files.written);
  ASSERT_EQ(boxes->shown().size(), 2u);
  EXPECT_EQ(boxes->shown()[0].title, u"退出安装");
  // The confirmation box combines the information icon with Yes/No buttons.
  EXPECT_EQ(boxes->shown()[0].style, mb::kInformation | mb::kYesNo);
}

TEST_F(Wizard, AShortcutThatCannotBeMadeIsToldAndTheInstallFinishes) {
  // The shortcut maker reports this reason instead of making the shortcut.
  port.shortcutFailure = u"路径/文件访问错误: /home/u/Desktop/CAD 批量打印 V0.1.0.desktop";
  form->clickNext();
  form->clickOption1();
  form->clickNext();
  form->clickNext();
  // The install still reaches the finish page without ending and without undoing any file.
  EXPECT_EQ(form->pageIndex(), 4);
  EXPECT_FALSE(form->ended());
  EXPECT_TRUE(port.files.removed.empty());
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(
      boxes->shown()[0].prompt,
      u"软件已安装完成，但无法创建桌面快捷方式：路径/文件访问错误: /home/u/Desktop/CAD 批量打印 "
      u"V0.1.0.desktop");
  EXPECT_EQ(boxes->shown()[0].style, mb::kExclamation);
  // Without a shortcut the start hint keeps only the terminal command.
  EXPECT_EQ(form->control("Label11").text,
            u"程序位置：/opt/Velora/Velora\r启动：在终端运行 /opt/Velora/Velora");
  form->clickCommand3();
  EXPECT_EQ(form->exitStatus(), 0);
}

TEST_F(Wizard, MissingHostEndsBeforeCopying) {
  // With no host program found, the Next on the folder page ends setup before any file is written.
  port.host = false;
  form->clickNext();
  form->clickOption1();
  form->clickNext();
  form->clickNext();
  EXPECT_TRUE(form->ended());
  EXPECT_TRUE(port.files.written.empty());
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(
      boxes->shown()[0].prompt,
      u"未检测到您的计算机中有安装AutoCAD软件，请安装AutoCAD 2000以上版本后再运行本程序进行安装！");
  EXPECT_EQ(boxes->shown()[0].title, u"提示信息：");
}

TEST_F(Wizard, FolderBoxAndBrowser) {
  // An absolute path, even "/", and an empty text are both kept as typed.
  form->setFolderText(u"/");
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/");
  form->setFolderText(u"");
  EXPECT_EQ(form->control("TxtSoftPath").text, u"");
  // A relative path is refused and the box shows "/opt/" again.
  form->setFolderText(u"abc");
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/opt/");
  port.browsed = u"/home/u/apps";
  form->clickCommand4();
  // A browsed folder gets a trailing slash; "/" already has one and stays as it is.
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/home/u/apps/");
  port.browsed = u"/";
  form->clickCommand4();
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/");
  // An empty browse result leaves the box unchanged.
  port.browsed = u"";
  form->clickCommand4();
  EXPECT_EQ(form->control("TxtSoftPath").text, u"/");
}

TEST_F(Wizard, CancelBeforeCopyingAsksAndEnds) {
  // The first Cancel is answered No and the wizard stays open; the second is answered Yes and it
  // ends.
  boxes->scriptAnswers({mb::kNo, mb::kYes});
  form->clickCommand3();
  EXPECT_FALSE(form->ended());
  form->clickCommand3();
  EXPECT_TRUE(form->ended());
  EXPECT_EQ(
      toUtf8(boxes->shown()[0].prompt),
      "安装还没有完成，您确定要退出吗？\r\r如果您现在退出安装程序，本软件将不会被安装到您的计算机中"
      "。"
      "\r\r您也可以稍候再运行安装程序来完成安装。\r\r要继续安装请点击“否”，要退出安装请点击“是”。");
}

// Half of a 200-pixel-wide box is filled in the given colour; pixel x 10 lies inside the bar and x
// 190 beyond it.
TEST(DrawProgress, InvertsTheTextUnderTheBar) {
  RasterPicture box(200, 20);
  drawProgress(box, 0.5, 0xFF0000);
  EXPECT_EQ(box.pixel(10, 10), 0xFF0000);   // bar
  EXPECT_EQ(box.pixel(190, 10), 0xFFFFFF);  // beyond it
  // The text "50%" straddles the bar's end: blue glyph pixels right of it, white ones left.
  bool blueRight = false, whiteInsideBar = false;
  for (int x = 100; x < 130; ++x)
    for (int y = 2; y < 18; ++y)
      if (box.pixel(x, y) == 0xFF0000) blueRight = true;
  for (int x = 70; x < 100; ++x)
    for (int y = 2; y < 18; ++y)
      if (box.pixel(x, y) != 0xFF0000) whiteInsideBar = true;
  EXPECT_TRUE(blueRight);
  EXPECT_TRUE(whiteInsideBar);
  // A zero fraction with colour 0 leaves the box white again.
  drawProgress(box, 0, 0);
  EXPECT_EQ(box.pixel(10, 10), 0xFFFFFF);
}

// The window reaches the wizard by control name alone, as its binder forwards clicks and typing;
// names the wizard does not act on change nothing.
TEST_F(Wizard, TheWindowDrivesItByControlName) {
  // The same form seen through its FormModel interface, as the window binder uses it.
  FormModel& model = *form;
  FormLayout layout = model.layout();
  // The layout width is the client width converted from twips, and there is one control per entry
  // of form1Layout.
  EXPECT_EQ(layout.width, twipsToPixels(kClientWidthTwips));
  ASSERT_EQ(layout.controls.size(), form1Layout().size());
  EXPECT_EQ(model.caption(), form->caption());

  // A label click changes nothing; the NextCmd click behaves as clickNext.
  model.click("Label2");
  model.click("NextCmd");
  EXPECT_EQ(form->pageIndex(), 1);
  model.click("Option1");
  EXPECT_TRUE(model.controlState("Option1").selected);
  EXPECT_TRUE(model.controlState("NextCmd").enabled);
  model.click("NextCmd");
  EXPECT_EQ(form->pageIndex(), 2);
  // Typing into a label is ignored; typing into the folder box is kept.
  model.changeText("Label8", u"/nowhere");
  model.changeText("TxtSoftPath", u"/srv/apps");
  EXPECT_EQ(model.controlState("TxtSoftPath").text, u"/srv/apps");
  EXPECT_EQ(model.controlState("Label8").text, u"至少需要0M磁盘空间。");
  model.click("BackCmd");
  EXPECT_EQ(form->pageIndex(), 1);
  // Going Back shows no box; only closing asks.
  EXPECT_TRUE(boxes->shown().empty());
  model.close();  // asks as Cancel does
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].title, u"退出安装");
}

}  // namespace
}  // namespace vel::setup
