// The hidden front: the target a start's argument gives, and how long the watcher runs for it.
#include "VelSaver/Form1.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::saver {
namespace {

using namespace std::chrono_literals;
using vel::testing::ScratchFolder;

// Time that passes only as the watcher waits, with something happening on the desktop at a
// chosen tick.
class FakePacer final : public TickPacer {
 public:
  std::function<void(int tick)> onWait;
  int waits = 0;
  void wait(std::chrono::milliseconds interval) override {
    elapsed_ += interval;
    ++waits;
    if (onWait) onWait(waits);
  }
  std::chrono::milliseconds elapsed() override { return elapsed_; }

 private:
  std::chrono::milliseconds elapsed_{0};
};

TEST(HiddenFrontTarget, AnExistingFolderNumbersAnyOtherPathIsTheFramesFile) {
  ScratchFolder scratch("velsaver-target");
  std::filesystem::create_directory(scratch / "Out Dir");
  Text root = fromUtf8(scratch.path().string());
  struct Case {
    Text argument;
    SaveTarget::Kind kind;
    Text path;
  };
  const Case cases[] = {
      {root, SaveTarget::Kind::kNumberedInFolder, root + u"/"},
      {root + u"/", SaveTarget::Kind::kNumberedInFolder, root + u"/"},
      {root + u"/Out Dir", SaveTarget::Kind::kNumberedInFolder, root + u"/Out Dir/"},
      // The engine's output paths, without extension: plain, in a group's temporary folder, and
      // with the blanks and quotes a command line may carry, kept as they are.
      {root + u"/Plan-003", SaveTarget::Kind::kExactFile, root + u"/Plan-003.pdf"},
      {root + u"/bpTmp4/3", SaveTarget::Kind::kExactFile, root + u"/bpTmp4/3.pdf"},
      {u"\"" + root + u"/Out Dir\"", SaveTarget::Kind::kExactFile,
       u"\"" + root + u"/Out Dir\".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.argument));
    std::optional<SaveTarget> target = targetFromCommandLine(c.argument);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->kind, c.kind);
    EXPECT_EQ(target->path, c.path);
  }
  EXPECT_FALSE(targetFromCommandLine(u""));
  EXPECT_FALSE(targetFromCommandLine(u"  "));
}

TEST(HiddenFrontTarget, ArgumentsSplitByAShellAreJoinedWithOneBlank) {
  char program[] = "VelSaver", first[] = "/tmp/Out", second[] = "Dir";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(commandLineText(3, argv), u"/tmp/Out Dir");
  EXPECT_EQ(commandLineText(1, argv), u"");
}

TEST(HiddenFrontTarget, TheWaitForADialogCanBeShortened) {
  ::unsetenv(kExactTargetTimeoutVariable);
  EXPECT_EQ(exactTargetTimeout(), 60s);
  ::setenv(kExactTargetTimeoutVariable, "1500", 1);
  EXPECT_EQ(exactTargetTimeout(), 1500ms);
  ::setenv(kExactTargetTimeoutVariable, "soon", 1);
  EXPECT_EQ(exactTargetTimeout(), 60s);
  ::unsetenv(kExactTargetTimeoutVariable);
}

class HiddenFrontRun : public ::testing::Test {
 protected:
  std::shared_ptr<InMemoryDesktop> desktop = makeInMemoryDesktop();
  FakePacer pacer;
  int dialogsOpened = 0;
  int savesClicked = 0;

  // The printer's dialog, which closes when its Save is clicked.
  void openDialog() {
    WindowHandle window = desktop->createTopLevel(kDialogTitle, u"#32770");
    desktop->createChild(window, u"planModel (1).pdf", u"ComboBox");
    WindowHandle save = desktop->createChild(window, kSaveButtonText, u"Button");
    desktop->onClick(save, [this, window] {
      ++savesClicked;
      desktop->destroy(window);
    });
    ++dialogsOpened;
  }
};

// One frame, one dialog: the instance ends after its Save, so it never writes its path into
// the next frame's dialog.
TEST_F(HiddenFrontRun, AnExactTargetEndsAfterOneSave) {
  pacer.onWait = [&](int tick) {
    if (tick == 3) openDialog();
  };
  DialogWatcher watcher(*desktop, {SaveTarget::Kind::kExactFile, u"/out/3.pdf"});
  EXPECT_EQ(runWatcher(watcher, pacer, 60s, [] { return true; }), HiddenEnd::kAnswered);
  EXPECT_EQ(pacer.waits, 3);
  EXPECT_EQ(savesClicked, 1);

  openDialog();  // the next frame's, left for its own instance
  EXPECT_EQ(savesClicked, 1);
  EXPECT_EQ(desktop->topLevelWindows().size(), 1u);
}

TEST_F(HiddenFrontRun, AnExactTargetWithoutDialogEndsAfterItsWait) {
  DialogWatcher watcher(*desktop, {SaveTarget::Kind::kExactFile, u"/out/3.pdf"});
  EXPECT_EQ(runWatcher(watcher, pacer, 2s, [] { return true; }), HiddenEnd::kTimedOut);
  EXPECT_EQ(pacer.elapsed(), 2s);
}

// A folder to number into: every dialog, on every tick, until the process is ended.
TEST_F(HiddenFrontRun, ANumberingInstanceKeepsAnsweringUntilStopped) {
  pacer.onWait = [&](int tick) {
    if (tick % 50 == 0) openDialog();
  };
  DialogWatcher watcher(*desktop, {SaveTarget::Kind::kNumberedInFolder, u"/nowhere/"});
  EXPECT_EQ(runWatcher(watcher, pacer, 1s, [&] { return pacer.waits <= 400; }),
            HiddenEnd::kStoppedOutside);
  EXPECT_EQ(dialogsOpened, 8);
  EXPECT_EQ(savesClicked, 8);
  EXPECT_TRUE(desktop->topLevelWindows().empty());
}

}  // namespace
}  // namespace vel::saver
