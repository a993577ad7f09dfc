// The watcher's pass on the in-memory desktop, against a real scratch output folder: which
// dialogs it answers, the names it writes, and the Save presses.
#include "VelSaver/GetCmbText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scratch_folder.h"
#include "vel/platform/text.h"

namespace vel::saver {
namespace {

using namespace std::string_literals;
using Kind = SentMessage::Kind;
using vel::testing::ScratchFolder;

// The PDF printer's save dialog as the watcher meets it.
struct SaveDialog {
  WindowHandle window = 0, field = 0, save = 0, cancel = 0;
};

class Watcher : public ::testing::Test {
 protected:
  ScratchFolder scratch{"velsaver-watcher"};
  std::shared_ptr<InMemoryDesktop> desktop = makeInMemoryDesktop();

  Text folder() { return fromUtf8(scratch.path().string()) + u"/"; }
  void touch(const char* name) { std::ofstream(scratch / name) << "pdf"; }

  SaveDialog dialog(const Text& proposed, const Text& title = kDialogTitle,
                    const Text& fieldClass = u"ComboBox") {
    SaveDialog d;
    d.window = desktop->createTopLevel(title, u"#32770");
    WindowHandle extension = desktop->createChild(d.window, u"", u"ComboBoxEx32");
    d.field = desktop->createChild(extension, proposed, fieldClass);
    d.save = desktop->createChild(d.window, kSaveButtonText, u"Button");
    d.cancel = desktop->createChild(d.window, u"取消", u"Button");
    return d;
  }

  DialogWatcher numbered() {
    return DialogWatcher(*desktop, {SaveTarget::Kind::kNumberedInFolder, folder()});
  }

  std::vector<Text> textsSent(WindowHandle window) {
    std::vector<Text> texts;
    for (const SentMessage& m : desktop->sentMessages())
      if (m.window == window && m.kind == Kind::kSetText) texts.push_back(m.text);
    return texts;
  }
};

TEST(SequenceSuffix, HasAtLeastThreeDigits) {
  const std::pair<int, Text> cases[] = {{1, u"-001"},  {9, u"-009"},   {10, u"-010"},
                                        {99, u"-099"}, {100, u"-100"}, {1234, u"-1234"}};
  for (const auto& [n, suffix] : cases) EXPECT_EQ(sequenceSuffix(n), suffix) << n;
}

TEST(ReplaceMarker, EveryOccurrenceInAnyLetterCase) {
  EXPECT_EQ(replaceMarker(u"planModel (1).pdf", u"-001"), u"plan-001.pdf");
  EXPECT_EQ(replaceMarker(u"aMODEL (1)bmodel (1).pdf", u"-002"), u"a-002b-002.pdf");
  EXPECT_EQ(replaceMarker(u"Model (2).pdf", u"-001"), u"Model (2).pdf");
  EXPECT_FALSE(containsMarker(u"Model(1).pdf"));
}

// The whole round for one dialog: the first free name written twice, then Save pressed down and
// up at (1, 1), in that order.
TEST_F(Watcher, WritesTheFirstFreeSequenceNameAndPressesSave) {
  touch("a-001.pdf");
  touch("a-002.pdf");
  SaveDialog d = dialog(u"aModel (1).pdf");

  TickOutcome outcome = numbered().tick();

  Text expected = folder() + u"a-003.pdf";
  EXPECT_EQ(desktop->sentMessages(),
            (std::vector<SentMessage>{{d.field, Kind::kSetText, expected, {}},
                                      {d.field, Kind::kSetText, expected, {}},
                                      {d.save, Kind::kLeftButtonDown, {}, kPressPoint},
                                      {d.save, Kind::kLeftButtonUp, {}, kPressPoint}}));
  EXPECT_EQ(desktop->text(d.field), expected);
  EXPECT_EQ(outcome.savesPressed, 1);
}

// A dialog that says its sheet gets the sheet's number, whatever the folder holds: a sheet lost
// before it (no file -002) never shifts the numbers of the later ones. An earlier file of the
// same sheet is kept as its ".bak"; a sheet text that is no sheet number leaves the first free
// number.
TEST_F(Watcher, ADialogsSheetNumbersItsFile) {
  touch("a-001.pdf");
  touch("a-004.pdf");
  std::ofstream(scratch / "a-004.pdf.bak") << "older";
  struct Case {
    Text sheet;
    Text name;
  } cases[] = {
      {u"3", u"a-003.pdf"}, {u" 4 ", u"a-004.pdf"}, {u"1000", u"a-1000.pdf"},
      {u"0", u"a-002.pdf"}, {u"-5", u"a-002.pdf"},  {u"x1", u"a-002.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.sheet));
    SaveDialog d = dialog(u"aModel (1).pdf");
    desktop->createChild(d.window, c.sheet, kSheetClass);
    numbered().tick();
    EXPECT_EQ(desktop->text(d.field), folder() + c.name);
    desktop->destroy(d.window);
  }
  std::ifstream kept(scratch / "a-004.pdf.bak");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "pdf");
  EXPECT_FALSE(std::filesystem::exists(scratch / "a-004.pdf"));
  EXPECT_TRUE(std::filesystem::exists(scratch / "a-001.pdf"));
}

TEST_F(Watcher, NumbersAMarkerInOtherLetterCase) {
  touch("plan-001.PDF");
  SaveDialog d = dialog(u"planmodel (1).PDF");
  numbered().tick();
  EXPECT_EQ(desktop->text(d.field), folder() + u"plan-002.PDF");
}

// A folder in the way of a name is no file: the name is free.
TEST_F(Watcher, OnlyFilesTakeAName) {
  std::filesystem::create_directory(scratch / "a-001.pdf");
  EXPECT_FALSE(filePresent(folder() + u"a-001.pdf"));
  EXPECT_FALSE(filePresent(folder() + u"missing.pdf"));
  touch("b.pdf");
  EXPECT_TRUE(filePresent(folder() + u"b.pdf"));
}

// The printer still busy: the field holds the path now, so only Save is pressed again. A name
// without the marker is saved as the printer proposed it.
TEST_F(Watcher, AFieldWithoutTheMarkerIsLeftAloneButSaveIsPressed) {
  SaveDialog open = dialog(u"aModel (1).pdf");
  SaveDialog plain = dialog(u"已命名.pdf");
  DialogWatcher watcher = numbered();
  watcher.tick();
  EXPECT_EQ(textsSent(open.field).size(), 2u);

  TickOutcome second = watcher.tick();
  EXPECT_EQ(textsSent(open.field).size(), 2u);
  EXPECT_TRUE(textsSent(plain.field).empty());
  EXPECT_EQ(desktop->text(plain.field), u"已命名.pdf");
  EXPECT_EQ(desktop->clickCount(open.save), 2);
  EXPECT_EQ(desktop->clickCount(plain.save), 2);
  EXPECT_EQ(second.fieldsWritten, 0);
}

TEST_F(Watcher, AnswersOnlyShownWindowsWithTheExactTitle) {
  SaveDialog hidden = dialog(u"hModel (1).pdf");
  desktop->setVisible(hidden.window, false);
  SaveDialog longer = dialog(u"lModel (1).pdf", Text(kDialogTitle) + u" - 2");
  SaveDialog blanks = dialog(u"bModel (1).pdf", u"  " + Text(kDialogTitle) + u"  ");
  SaveDialog edit = dialog(u"eModel (1).pdf", kDialogTitle, u"Edit");
  SaveDialog lowerClass = dialog(u"cModel (1).pdf", kDialogTitle, u"combobox");

  TickOutcome outcome = numbered().tick();

  EXPECT_EQ(desktop->clickCount(hidden.save), 0);
  EXPECT_EQ(desktop->clickCount(longer.save), 0);
  EXPECT_TRUE(textsSent(hidden.field).empty());
  EXPECT_TRUE(textsSent(longer.field).empty());
  EXPECT_EQ(desktop->text(blanks.field), folder() + u"b-001.pdf");
  EXPECT_TRUE(textsSent(edit.field).empty());  // not a combo box: not a name field
  EXPECT_EQ(desktop->text(lowerClass.field), folder() + u"c-001.pdf");
  EXPECT_EQ(outcome.dialogsSeen, 3);
  EXPECT_EQ(outcome.savesPressed, 3);
}

TEST_F(Watcher, ADialogWithoutSaveButtonIsFilledButNotPressed) {
  WindowHandle window = desktop->createTopLevel(kDialogTitle, u"#32770");
  WindowHandle field = desktop->createChild(window, u"xModel (1).pdf", u"ComboBox");
  desktop->createChild(window, u"保存", u"Button");
  TickOutcome outcome = numbered().tick();
  EXPECT_EQ(desktop->text(field), folder() + u"x-001.pdf");
  EXPECT_EQ(outcome.savesPressed, 0);
}

TEST_F(Watcher, ReadsWindowTextsTrimmedWithoutNulsAndNamesAnUntitledWindow) {
  WindowHandle untitled = desktop->createTopLevel(u"", u" #32770\0 "s);
  WindowHandle nul = desktop->createTopLevel(u" 另存\0 PDF 文件为 "s, u"Dialog");
  EXPECT_EQ(readWindowText(*desktop, untitled).title, u"No Title");
  EXPECT_EQ(readWindowText(*desktop, untitled).className, u"#32770");
  EXPECT_EQ(readWindowText(*desktop, nul).title, u"另存 PDF 文件为");
}

// Frames plotted at once, or a numbering instance beside frames' own: every dialog of the tick
// is answered by a numbering watcher; an exact target answers the first and leaves the rest.
TEST_F(Watcher, SeveralDialogsInOneTick) {
  SaveDialog first = dialog(u"aModel (1).pdf");
  SaveDialog second = dialog(u"bModel (1).pdf");
  TickOutcome outcome = numbered().tick();
  EXPECT_EQ(desktop->text(first.field), folder() + u"a-001.pdf");
  EXPECT_EQ(desktop->text(second.field), folder() + u"b-001.pdf");
  EXPECT_EQ(outcome.savesPressed, 2);

  SaveDialog third = dialog(u"cModel (1).pdf");
  SaveDialog fourth = dialog(u"dModel (1).pdf");
  DialogWatcher exact(*desktop, {SaveTarget::Kind::kExactFile, folder() + u"3.pdf"});
  outcome = exact.tick();
  EXPECT_EQ(outcome.savesPressed, 1);
  int answered = (desktop->text(third.field) == folder() + u"3.pdf") +
                 (desktop->text(fourth.field) == folder() + u"3.pdf");
  EXPECT_EQ(answered, 1);
}

// The engine's frame: its path whatever the printer proposes, marker or not.
TEST_F(Watcher, AnExactTargetIsWrittenWhateverTheProposedName) {
  for (const Text& proposed : {Text(u"planModel (1).pdf"), Text(u"已命名.pdf"), Text()}) {
    InMemoryDesktop fresh;
    WindowHandle window = fresh.createTopLevel(kDialogTitle, u"#32770");
    WindowHandle field = fresh.createChild(window, proposed, u"ComboBox");
    WindowHandle save = fresh.createChild(window, kSaveButtonText, u"Button");
    DialogWatcher exact(fresh, {SaveTarget::Kind::kExactFile, u"/out/Plan-003.pdf"});
    exact.tick();
    EXPECT_EQ(fresh.text(field), u"/out/Plan-003.pdf");
    EXPECT_EQ(fresh.clickCount(save), 1);
  }
}

}  // namespace
}  // namespace vel::saver
