// The FLTK file chooser and folder browser as a user meets them, on an Xvfb of the test's own:
// from inside the dialog's own event loop the test saves a picture of it under the build folder
// (screenshots/) for looking at, then picks files, types a name or cancels.
#include "vel/platform/fltk/fltk_file_dialogs.h"
#include "vel/platform/folder_browser.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "vel/platform/fltk/fltk_fonts.h"
#include "vel/platform/text.h"
#include "xvfb_server.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <FL/x.H>

#include "x_screenshot.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gathers depth first every widget under `group` that is a W, walking into nested groups so that
// widgets in a dialog's subgroups are found too.
template <class W>
void collect(Fl_Group* group, std::vector<W*>& found) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (auto* w = dynamic_cast<W*>(child)) found.push_back(w);
    if (auto* g = child->as_group()) collect(g, found);
  }
}

// The first W in collect's order, or the first whose label equals `label` when one is given; a
// widget with no label never matches one, and nullptr comes back when nothing does.
template <class W>
W* widget(Fl_Group* group, const char* label = nullptr) {
  std::vector<W*> found;
  collect(group, found);
  for (W* w : found)
    if (!label || (w->label() && std::strcmp(w->label(), label) == 0)) return w;
  return nullptr;
}

// The dialog's window as a PNG under build/screenshots/.
void screenshot(Fl_Window* window, const std::string& name) {
  // Drawing still pending is flushed first, so the picture holds the dialog as it now stands
  // rather than a partly drawn window.
  Fl::flush();
  ASSERT_TRUE(testing::saveScreenshot(fl_display, fl_xid(window), name));
}

// What the user does once the dialog is up; runs inside its event loop.
using Act = std::function<void(Fl_Window* dialog)>;

// Timeout callback: by the time it fires the dialog's modal loop is running, so the first window
// is taken as the dialog. `data` is the caller's Act, alive until the dialog returns.
void runAct(void* data) {
  Fl_Window* dialog = Fl::first_window();
  ASSERT_NE(dialog, nullptr);
  (*static_cast<Act*>(data))(dialog);
}

void pick(Fl_Window* dialog, const std::vector<std::string>& names) {
  // Selects each line whose text equals one of `names` (Fl_File_Browser lines count from 1), then
  // presses the return button through its callback as a click would.
  auto* list = widget<Fl_File_Browser>(dialog);
  ASSERT_NE(list, nullptr);
  for (int line = 1; line <= list->size(); ++line)
    for (const std::string& name : names)
      if (list->text(line) && name == list->text(line)) list->select(line);
  widget<Fl_Return_Button>(dialog)->do_callback();
}

void type(Fl_Window* dialog, const std::string& name) {
  // The field's callback runs after its value is set, so the dialog reacts as it would to typing
  // before the return button is pressed.
  auto* field = widget<Fl_File_Input>(dialog);
  ASSERT_NE(field, nullptr);
  field->value(name.c_str());
  field->do_callback();  // what each key typed does
  widget<Fl_Return_Button>(dialog)->do_callback();
}

void cancel(Fl_Window* dialog) {
  // The cancel button is found by its caption, since other plain Fl_Button widgets come before it.
  widget<Fl_Button>(dialog, "取消")->do_callback();
}

class FltkFileDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One Xvfb serves the whole suite; DISPLAY is set only when it started, and each test then
    // skips in SetUp when it did not.
    server = std::make_unique<testing::XvfbServer>();
    if (!server->displayName().empty()) setenv("DISPLAY", server->displayName().c_str(), 1);
  }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    if (server->displayName().empty()) GTEST_SKIP() << "Xvfb could not be started";
    useFontFamilyEverywhere(u"宋体");
    // Three drawings in mixed letter case, one .txt and one subfolder: the first filter entry must
    // list the drawings and the folder but not the .txt.
    for (const char* name : {"一层平面.dxf", "二层平面.DXF", "立面.dxf", "说明.txt"})
      std::ofstream(scratch / name) << "x";
    fs::create_directory(scratch / "详图");
  }

  std::optional<std::vector<Text>> choose(FileDialogRequest request, Act act) {
    // The timeout is armed before the dialog opens and fires inside its loop; `act` lives on this
    // frame, which outlasts the dialog's run.
    Fl::add_timeout(0.3, runAct, &act);
    return FltkFileDialog().choose(request);
  }
  FileDialogRequest request(std::uint32_t flags, FileDialogKind kind = FileDialogKind::kOpen) {
    // A request for the scratch folder with the title "添加图纸", a two-entry filter closed by a
    // double NUL, and 1023 blanks of room.
    return {kind,
            flags,
            0,
            u"添加图纸",
            folder(),
            u"图形文件 (*.dxf)\0*.dxf\0所有文件 (*.*)\0*.*\0\0"s,
            Text(1023, u' ')};
  }
  Text folder() const { return fromUtf8(scratch.path().string()); }

  static std::unique_ptr<testing::XvfbServer> server;
  testing::ScratchFolder scratch{"vel-fltk-dialogs"};
};

std::unique_ptr<testing::XvfbServer> FltkFileDialogsTest::server;

constexpr std::uint32_t kOpenOne = ofn::kExplorer | ofn::kFileMustExist;
constexpr std::uint32_t kOpenMany = kOpenOne | ofn::kAllowMultiSelect;

TEST_F(FltkFileDialogsTest, MultiSelectShowsTheFilteredFolderAndGivesEveryPickedPath) {
  std::string shownTitle;
  std::vector<std::string> listed;
  auto chosen = choose(request(kOpenMany), [&](Fl_Window* dialog) {
    shownTitle = dialog->label() ? dialog->label() : "";
    auto* list = widget<Fl_File_Browser>(dialog);
    // Lines are read before anything is picked, so `listed` is what the dialog showed for the
    // filter.
    for (int line = 1; line <= list->size(); ++line) listed.push_back(list->text(line));
    screenshot(dialog, "file-dialog-open-multi");
    pick(dialog, {"一层平面.dxf", "二层平面.DXF", "立面.dxf"});
  });
  EXPECT_EQ(shownTitle, "添加图纸");
  // The first filter entry, in any letter case; folders stay to be walked into.
  std::sort(listed.begin(), listed.end());
  // The .txt is left out, "二层平面.DXF" matches *.dxf despite its case, folders keep a trailing
  // slash, and "../" leads up a level.
  EXPECT_EQ(listed,
            (std::vector<std::string>{"../", "一层平面.dxf", "二层平面.DXF", "立面.dxf", "详图/"}));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->size(), 3u);
  // Each chosen path begins with the scratch folder followed by a slash.
  for (const Text& path : *chosen) EXPECT_EQ(path.substr(0, folder().size() + 1), folder() + u"/");
}

TEST_F(FltkFileDialogsTest, OneNameTypedCancelAndTheSaveDialog) {
  auto one = choose(request(kOpenOne), [](Fl_Window* d) { type(d, "立面.dxf"); });
  EXPECT_EQ(one, (std::vector<Text>{folder() + u"/立面.dxf"}));

  // Cancelling gives no result at all, not an empty list.
  auto cancelled = choose(request(kOpenMany), cancel);
  EXPECT_EQ(cancelled, std::nullopt);

  auto saved = choose(request(0x1804, FileDialogKind::kSave), [](Fl_Window* d) {
    screenshot(d, "file-dialog-save");
    // The save dialog gives back the typed name joined to the folder it shows, here for a file
    // already there.
    type(d, "说明.txt");
  });
  EXPECT_EQ(saved, (std::vector<Text>{folder() + u"/说明.txt"}));
}

TEST_F(FltkFileDialogsTest, FolderBrowserTakesThePromptAndGivesThePathWithoutTrailingSlash) {
  std::string shownTitle;
  // Typing the full path of 详图 into the field picks that folder.
  std::string target = (scratch / "详图").string();
  Act act = [&](Fl_Window* dialog) {
    shownTitle = dialog->label() ? dialog->label() : "";
    screenshot(dialog, "folder-browser");
    type(dialog, target);
  };
  Fl::add_timeout(0.3, runAct, &act);
  EXPECT_EQ(FltkFolderBrowser().browse(u"请选择目录："), folder() + u"/详图");
  EXPECT_EQ(shownTitle, "请选择目录：");

  // The next browser opens in the folder picked, and so does one told where to start.
  std::string shownFolder;
  Act quit = [&](Fl_Window* dialog) {
    // Where the next browser opened, with trailing slashes trimmed but a lone "/" kept, before it
    // is cancelled.
    shownFolder = widget<Fl_File_Input>(dialog)->value();
    while (shownFolder.size() > 1 && shownFolder.back() == '/') shownFolder.pop_back();
    cancel(dialog);
  };
  Fl::add_timeout(0.3, runAct, &quit);
  // Cancelling the folder browser gives an empty Text; the folder picked before is where this one
  // opens.
  EXPECT_EQ(FltkFolderBrowser().browse(u"请选择目录："), u"");
  EXPECT_EQ(shownFolder, target);

  // A start folder set explicitly takes over from the last pick; it is set back to empty after the
  // check so that it does not carry into later tests.
  setFolderBrowserStart(folder());
  Fl::add_timeout(0.3, runAct, &quit);
  EXPECT_EQ(FltkFolderBrowser().browse(u"请选择目录："), u"");
  EXPECT_EQ(shownFolder, scratch.path().string());
  setFolderBrowserStart(u"");
}

TEST(FltkFileFilter, EntriesBecomeLinesWithTheirPatterns) {
  // Each entry becomes its description's first word followed by its patterns in parentheses,
  // several in FLTK's {a,b} form and "*.*" as "*", with entries joined by tabs.
  EXPECT_EQ(fltkFileFilter(u"图形文件 (*.dxf;*.dwg)\0*.dxf;*.dwg\0所有文件 (*.*)\0*.*\0\0"s),
            "图形文件 ({*.dxf,*.dwg})\t所有文件 (*)");
  // An entry with no pattern is left out.
  EXPECT_EQ(fltkFileFilter(u"Drawings\0*.dxf\0Empty\0\0"s), "Drawings (*.dxf)");
}

}  // namespace
}  // namespace vel
