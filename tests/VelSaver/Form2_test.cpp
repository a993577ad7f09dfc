// The window front's logic: the folder box's checks, start and stop, browse, and the watcher run
// on its timer.
#include "VelSaver/Form2.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "scratch_folder.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::saver {
namespace {

using namespace std::chrono_literals;
using vel::testing::ScratchFolder;

// Stands in for the window's platform side. It records each browse prompt, timer interval and move
// to the top right, and hands out browse answers oldest first.
class RecordingPort final : public Form2Port {
 public:
  std::vector<Text> browseAnswers;
  std::vector<Text> prompts;
  std::vector<std::chrono::milliseconds> intervals;
  int moves = 0;

  Text browseFolder(const Text& prompt) override {
    prompts.push_back(prompt);
    // With no answer left it returns empty, which the browse test uses as the user cancelling.
    if (browseAnswers.empty()) return u"";
    Text answer = browseAnswers.front();
    browseAnswers.erase(browseAnswers.begin());
    return answer;
  }
  void setTimerInterval(std::chrono::milliseconds interval) override {
    intervals.push_back(interval);
  }
  void moveToTopRight() override { ++moves; }
};

class WindowFront : public ::testing::Test {
 protected:
  // Every message box of a test goes to the recorder; resetting the backend in TearDown keeps the
  // recorder from reaching later tests.
  void SetUp() override { setMessageBoxBackend(boxes); }
  void TearDown() override { setMessageBoxBackend(nullptr); }

  ScratchFolder scratch{"velsaver-form2"};
  Text root = fromUtf8(scratch.path().string());
  std::shared_ptr<RecordingMessageBox> boxes = std::make_shared<RecordingMessageBox>();
  std::shared_ptr<InMemoryDesktop> desktop = makeInMemoryDesktop();
  RecordingPort port;
  // Members initialise in declaration order, so port and desktop already exist when form takes
  // references to them.
  Form2 form{port, *desktop};
};

TEST(Form2Folder, ExistingFoldersAndDriveFormsAreAccepted) {
  ScratchFolder scratch("velsaver-folder");
  Text root = fromUtf8(scratch.path().string());
  std::filesystem::create_directory(scratch / "locked");
  std::filesystem::create_directory(scratch / "blank ");
  ::chmod((scratch / "locked").c_str(), 0500);
  std::ofstream(scratch / "file.pdf") << "x";
  const std::pair<Text, std::optional<Text>> cases[] = {
      {root, root + u"/"},
      {root + u"/", root + u"/"},
      {root + u"/locked", root + u"/locked/"},
      // The folder that passed the check, as typed: trimmed, it would be another one.
      {root + u"/blank ", root + u"/blank /"},
      {u"D:", u"/"},
      {u"D:\\", u"/"},
      {u"D:/", u"/"},
      {u" " + root, std::nullopt},
      {root + u"/missing", std::nullopt},
      {root + u"/file.pdf", std::nullopt},
      {u"", std::nullopt},
  };
  // A nullopt expectation means the typed text is refused. A leading blank is refused, a trailing
  // blank is kept, and every drive form maps to "/".
  for (const auto& [typed, folder] : cases)
    EXPECT_EQ(acceptedOutputFolder(typed), folder) << toUtf8(typed);
}

TEST_F(WindowFront, StartsOnAnAcceptedFolderAndAnswersDialogsOnEachTick) {
  EXPECT_FALSE(form.running());
  // A tick while stopped must answer nothing, even before any folder is set.
  form.timerTick();  // stopped: nothing to do
  form.setFolderText(root);
  form.clickStartStop();

  EXPECT_EQ(form.startStopCaption(), u"停止");
  EXPECT_FALSE(form.folderEditable());
  EXPECT_EQ(form.outputFolder(), root + u"/");
  // Starting sets the timer to 800 ms exactly once and moves the window once.
  EXPECT_EQ(port.intervals, std::vector{800ms});
  EXPECT_EQ(port.moves, 1);
  EXPECT_TRUE(boxes->shown().empty());

  WindowHandle dialog = desktop->createTopLevel(kDialogTitle, u"#32770");
  WindowHandle field = desktop->createChild(dialog, u"aModel (1).pdf", u"ComboBox");
  WindowHandle save = desktop->createChild(dialog, kSaveButtonText, u"Button");
  form.timerTick();
  // The name is built in the accepted folder: "Model (1)" is replaced by "-001", since no
  // a-001.pdf exists in the scratch folder yet.
  EXPECT_EQ(desktop->text(field), root + u"/a-001.pdf");
  EXPECT_EQ(desktop->clickCount(save), 1);

  form.clickStartStop();
  EXPECT_EQ(form.startStopCaption(), u"启动");
  EXPECT_TRUE(form.folderEditable());
  // Stopping sets the interval to 0 ms, which these tests treat as the timer being off.
  EXPECT_EQ(port.intervals.back(), 0ms);
  EXPECT_EQ(port.moves, 1);  // it stays where it is
  form.timerTick();
  // The dialog is still open after stopping, so a second press would show here as a count of 2.
  EXPECT_EQ(desktop->clickCount(save), 1);
}

TEST_F(WindowFront, ARefusedFolderOnlyTellsWhy) {
  form.setFolderText(root + u"/missing");
  form.clickStartStop();
  ASSERT_EQ(boxes->shown().size(), 1u);
  EXPECT_EQ(boxes->shown()[0].prompt, u"路径不存在，请输入正确的路径!");
  EXPECT_EQ(boxes->shown()[0].title, u"错误：");
  EXPECT_EQ(boxes->shown()[0].style, mb::kCritical);
  EXPECT_FALSE(form.running());
  EXPECT_TRUE(form.folderEditable());
  EXPECT_TRUE(port.intervals.empty());
  // A refused folder shows only the error box, with no timer interval and no window move.
  EXPECT_EQ(port.moves, 0);
}

TEST_F(WindowFront, BrowseReplacesTheFolderAndACancelEmptiesIt) {
  port.browseAnswers = {root};
  form.setFolderText(u"typed");
  form.clickBrowse();
  EXPECT_EQ(form.folderText(), root);
  form.clickBrowse();
  // The second browse gets no answer, and that empty result replaces the folder text instead of
  // keeping it.
  EXPECT_EQ(form.folderText(), u"");
  EXPECT_EQ(port.prompts, (std::vector<Text>{u"请选择目录：", u"请选择目录："}));
}

TEST_F(WindowFront, ExitStopsTheTimerAndEnds) {
  form.setFolderText(root);
  form.clickStartStop();
  form.clickExit();
  EXPECT_TRUE(form.ended());
  // Exit while running must turn the timer off as well as end the form.
  EXPECT_EQ(port.intervals.back(), 0ms);
}

// What a window shows and does goes through the model by control name: the binder draws each
// control from controlState and forwards clicks and typing as they come.
TEST_F(WindowFront, TheWindowDrivesItByControlName) {
  // The form is driven only through its FormModel base, as a window binder would drive it.
  FormModel& model = form;
  FormLayout layout = model.layout();
  EXPECT_EQ(layout.width, twipsToPixels(kForm2ClientWidthTwips));
  ASSERT_EQ(layout.controls.size(), form2Layout().size());
  EXPECT_EQ(layout.controls[0].kind, FormControlKind::kEtchedFrame);
  EXPECT_EQ(model.caption(), kForm2Caption);

  // Typing into a button and clicking a label are both ignored, with no box shown and no state
  // changed.
  model.changeText("Command1", u"ignored");  // not a text box
  model.changeText("Text1", root);
  model.click("Label1");  // not a button
  EXPECT_TRUE(boxes->shown().empty());
  EXPECT_EQ(model.controlState("Text1").text, root);
  EXPECT_TRUE(model.controlState("Command3").enabled);
  model.click("Command1");
  EXPECT_TRUE(form.running());
  EXPECT_EQ(model.controlState("Command1").text, u"停止");
  EXPECT_FALSE(model.controlState("Text1").enabled);
  // While running, Command3 is disabled together with the folder box.
  EXPECT_FALSE(model.controlState("Command3").enabled);
  EXPECT_EQ(model.controlState("Command2").text, u"退出");
  EXPECT_EQ(model.controlState("Label1").text, u"PDF保存目录：");
  // Closing the window ends the form the same way Exit does and turns off the timer.
  model.close();
  EXPECT_TRUE(model.ended());
  EXPECT_EQ(port.intervals.back(), 0ms);
}

}  // namespace
}  // namespace vel::saver
