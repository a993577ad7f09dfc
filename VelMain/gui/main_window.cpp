/*
 * Builds and runs the FLTK main window: the drawing list with drag and drop on the left, the
 * scheme table and plot options on the right, and progress bars and a summary along the bottom.
 * runMainWindow merges the saved settings with the command line, then constructs MainWindow, loads
 * schemes, fills drawings and runs the event loop. Every button and menu item calls a MainWindow
 * method through a stored Action, and most of them return early while busy_ is set. startBatch
 * runs the batch in place, pumping events from its progress callback so Esc and window close still
 * reach cancelBatch and close.
 */
#include "VelMain/gui/main_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Radio_Round_Button.H>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "VelMain/drawing_arguments.h"
#include "VelMain/gui/aid_functions.h"
#include "VelMain/gui/batch_run.h"
#include "VelMain/gui/drawing_list.h"
#include "VelMain/gui/help_text.h"
#include "VelMain/gui/scheme_editor.h"
#include "VelMain/gui/scheme_table.h"
#include "VelMain/gui/tool_bar.h"
#include "VelMain/gui/window_placement.h"
#include "VelMain/gui/window_progress.h"
#include "VelMain/gui/window_settings.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::app::gui {
namespace {

namespace fs = std::filesystem;
using Action = std::function<void()>;
using namespace std::string_literals;

// Shown as the window label when the list is empty; fillList appends the drawing count otherwise.
const char* const kTitle = "Velora 批量打图";
// The system's form, NULs between the entries: the drawings first, then every file.
const Text kOpenFilter = u"图形文件 (*.dxf;*.dwg)\0*.dxf;*.dwg\0所有文件 (*.*)\0*.*\0\0"s;

// The drawing list, which also takes files dropped from a file manager.
class DropList : public Fl_Multi_Browser {
 public:
  using Fl_Multi_Browser::Fl_Multi_Browser;
  // Given the whole text of a drop; left empty, drops are accepted but ignored.
  std::function<void(const std::string&)> dropped;

  // Answering 1 to the drag events tells FLTK the widget takes the drop, so FLTK then delivers the
  // dropped text as FL_PASTE; every other event goes to the browser so selection keeps working.
  int handle(int event) override {
    switch (event) {
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_RELEASE:
        return 1;
      case FL_PASTE:
        // Built from the event length, so the whole dropped text is kept.
        if (dropped) dropped(std::string(Fl::event_text(), Fl::event_length()));
        return 1;
      default:
        return Fl_Multi_Browser::handle(event);
    }
  }
};

// Owns the widgets, the drawing list and the scheme table for one run. runMainWindow calls the
// constructor, loadSchemes, fillDrawings and run in that order.
class MainWindow {
 public:
  // settings_ is initialised before build() reads its size and choices.
  MainWindow(Session& session, const WindowStart& start, WindowSettings settings)
      : session_(session), start_(start), settings_(std::move(settings)) {
    build();
  }

  // A failed load is reported in the summary, and the table is still filled with whatever was
  // loaded.
  void loadSchemes() {
    std::string problem;
    if (!schemes_.load(start_.schemeFile, problem))
      say("出图方案读取失败：" + problem + "\n可以新建方案后按 Ctrl+S 保存。");
    fillSchemes();
  }

  // addPaths drops names that are not drawings and names already listed, so saved and command-line
  // lists can overlap.
  void fillDrawings(const std::vector<std::string>& paths) {
    std::vector<Text> texts;
    for (const std::string& p : paths) texts.push_back(fromUtf8(p));
    list_.addPaths(texts);
    fillList();
  }

  // close() hides the window, which ends the loop; the widgets still exist, so saveSettings can
  // read the option fields afterwards.
  int run() {
    window_->show();
    while (window_->shown()) Fl::wait();
    saveSettings();
    return 0;
  }

 private:
  // --- Building -------------------------------------------------------------------------------
  void on(Fl_Widget* w, Action a) {
    // Each Action is heap-held, so the pointer given to FLTK as user data stays valid when
    // actions_ grows; all of them live as long as the window.
    actions_.push_back(std::make_unique<Action>(std::move(a)));
    w->callback([](Fl_Widget*, void* d) { (*static_cast<Action*>(d))(); }, actions_.back().get());
  }
  Fl_Button* button(int x, int y, int w, int h, const char* label, Action a) {
    auto* b = new Fl_Button(x, y, w, h, label);
    on(b, std::move(a));
    return b;
  }
  void menu(const char* path, int shortcut, Action a) {
    // Menu items get the same stored-Action treatment as buttons.
    actions_.push_back(std::make_unique<Action>(std::move(a)));
    menu_->add(
        path, shortcut, [](Fl_Widget*, void* d) { (*static_cast<Action*>(d))(); },
        actions_.back().get());
  }

  void build() {
    const int W = settings_.width, H = settings_.height;
    window_ = std::make_unique<Fl_Double_Window>(W, H, kTitle);
    // The window cannot shrink below 900 by 600.
    window_->size_range(900, 600);
    menu_ = new Fl_Menu_Bar(0, 0, W, 26);
    menu("文件(&F)/添加图纸…", FL_CTRL + 'o', [this] { addDrawings(); });
    menu("文件(&F)/添加文件夹…", FL_CTRL + FL_SHIFT + 'o', [this] { addFolder(); });
    menu("文件(&F)/移除图纸", FL_Delete, [this] { removeSelected(); });
    menu("文件(&F)/清空列表", 0, [this] { clearList(); });
    menu("文件(&F)/退出", FL_CTRL + 'q', [this] { close(); });
    menu("方案(&S)/新建方案…", FL_CTRL + 'n', [this] { newScheme(); });
    menu("方案(&S)/编辑方案…", FL_CTRL + 'e', [this] { editSelectedScheme(); });
    menu("方案(&S)/保存方案", FL_CTRL + 's', [this] { saveSchemes(); });
    menu("出图(&P)/开始出图", FL_F + 5, [this] { startBatch(); });
    menu("出图(&P)/取消出图", FL_Escape, [this] { cancelBatch(); });
    menu("工具(&T)/工具条", FL_CTRL + 't', [this] { toolBar_.show(); });
    menu("帮助(&H)/帮助", FL_F + 1, [this] { showHelp(); });
    menu("帮助(&H)/关于 Velora", 0, [this] { showAbout(); });

    // The bottom 190 pixels hold the progress rows, the start and cancel buttons and the summary.
    // With H = 700, bottom is 510, the list is 410 high, and its buttons sit at y 472.
    const int bottom = H - 190;
    // Drawings, left.
    auto* listLabel = new Fl_Box(10, 32, 560, 22, "图纸列表（可把文件拖放到这里）");
    listLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    drawings_ = new DropList(10, 56, 560, bottom - 56 - 44);
    drawings_->dropped = [this](const std::string& text) {
      list_.addPaths(droppedPaths(text));
      fillList();
    };
    int bx = 10;
    const int by = bottom - 38;
    // Hands out x positions left to right with a 6-pixel gap: next(86) gives 10 and moves bx to
    // 102, then next(96) gives 102.
    auto next = [&](int w) {
      int x = bx;
      bx += w + 6;
      return x;
    };
    // Widgets in busyWidgets_ are disabled by setBusy while a batch runs; the subfolder check box
    // is not among them.
    busyWidgets_.push_back(button(next(86), by, 86, 28, "添加图纸", [this] { addDrawings(); }));
    busyWidgets_.push_back(button(next(96), by, 96, 28, "添加文件夹", [this] { addFolder(); }));
    subfolders_ = new Fl_Check_Button(next(96), by, 96, 28, "含子文件夹");
    busyWidgets_.push_back(button(next(56), by, 56, 28, "移除", [this] { removeSelected(); }));
    busyWidgets_.push_back(button(next(56), by, 56, 28, "清空", [this] { clearList(); }));
    busyWidgets_.push_back(button(next(56), by, 56, 28, "上移", [this] { move(-1); }));
    busyWidgets_.push_back(button(next(56), by, 56, 28, "下移", [this] { move(+1); }));

    // Schemes, right.
    const int rx = 585, rw = W - rx - 10;
    auto* schemesLabel = new Fl_Box(rx, 32, rw, 22, "出图方案");
    schemesLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    schemeList_ = new Fl_Hold_Browser(rx, 56, rw, 170);
    // The trailing 0 ends FLTK's width list; the seventh column, the block names, takes the
    // remaining width.
    static const int kColumns[] = {44, 90, 130, 90, 44, 44, 0};
    schemeList_->column_widths(kColumns);
    schemeList_->column_char('\t');
    on(schemeList_, [this] {
      // A double click, not a single one, opens the editor.
      if (Fl::event_clicks() > 0) editSelectedScheme();
    });
    int sx = rx;
    for (auto [label, action] : std::initializer_list<std::pair<const char*, Action>>{
             {"新建", [this] { newScheme(); }},
             {"编辑", [this] { editSelectedScheme(); }},
             {"复制", [this] { copyScheme(); }},
             {"删除", [this] { deleteScheme(); }},
             {"保存", [this] { saveSchemes(); }}}) {
      busyWidgets_.push_back(button(sx, 232, 72, 28, label, action));
      sx += 78;
    }

    // Options, right below.
    auto* options = new Fl_Group(rx, 286, rw, bottom - 296, "出图选项");
    options->box(FL_ENGRAVED_FRAME);
    options->align(FL_ALIGN_TOP_LEFT);
    const int lx = rx + 10, fx = rx + 100, fw = rw - 110;
    auto label = [&](int y, const char* text) {
      auto* b = new Fl_Box(lx, y, 88, 26, text);
      b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    };
    // Option rows are 32 pixels apart, starting just inside the group's top.
    int y = 296;
    label(y, "出图路线：");
    routeDevice_ = new Fl_Radio_Round_Button(fx, y, 96, 26, "打印设备");
    routeFile_ = new Fl_Radio_Round_Button(fx + 100, y, 96, 26, "打印文件");
    routePdf_ = new Fl_Radio_Round_Button(fx + 200, y, 80, 26, "PDF");
    y += 32;
    label(y, "PDF 方式：");
    pdfMode_ = new Fl_Choice(fx, y, 200, 26);
    pdfMode_->add("0 每幅一个文件");
    pdfMode_->add("1 每张图纸一个文件");
    pdfMode_->add("2 按属性值合并");
    nameRule_ = new Fl_Input(fx + 280, y, fw - 280, 26, "命名规则");
    y += 32;
    label(y, "PDF 打印机：");
    pdfPrinter_ = new Fl_Input(fx, y, fw, 26);
    pdfPrinter_->tooltip("设备名含这段文字的方案出成 PDF");
    y += 32;
    label(y, "输出目录：");
    outputFolder_ = new Fl_Input(fx, y, fw - 70, 26);
    outputFolder_->tooltip("<FilePath> 表示每张图纸所在的目录");
    busyWidgets_.push_back(button(fx + fw - 64, y, 64, 26, "浏览…", [this] { browseOutput(); }));
    y += 32;
    autoRotate_ = new Fl_Check_Button(fx, y, 100, 26, "自动旋转");
    rotate180_ = new Fl_Check_Button(fx + 104, y, 100, 26, "旋转 180°");
    overwrite_ = new Fl_Check_Button(fx + 208, y, 160, 26, "覆盖已有文件");
    overwrite_->tooltip("不勾选时，已有的文件保留一份 .bak 备份");
    y += 32;
    label(y, "图框排序：");
    arrange_ = new Fl_Input(fx, y, 120, 26);
    arrange_->tooltip("X;Y;方式：X、Y 为 0 时该方向倒序，方式 1 到 4");
    options->end();

    // Progress and summary, along the bottom.
    auto progressRow = [&](int y, const char* text, Fl_Box*& bar, Fl_Box*& time) {
      auto* b = new Fl_Box(10, y, 80, 24, text);
      b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      bar = new Fl_Box(90, y, W - 420, 24);
      bar->box(FL_DOWN_FRAME);
      bar->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
      time = new Fl_Box(W - 324, y, 100, 24);
      time->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      time->tooltip("剩余时间");
    };
    // progressRow fills these boxes, which are then handed to WindowProgress to draw in.
    Fl_Box *drawingBar, *drawingTime, *batchBar, *batchTime;
    progressRow(bottom, "当前图纸", drawingBar, drawingTime);
    progressRow(bottom + 30, "全部图纸", batchBar, batchTime);
    auto* elapsedLabel = new Fl_Box(10, bottom + 60, 80, 24, "已用时间");
    elapsedLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* elapsed = new Fl_Box(90, bottom + 60, 120, 24);
    elapsed->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    progress_ =
        std::make_unique<WindowProgress>(drawingBar, drawingTime, batchBar, batchTime, elapsed);
    startButton_ = button(W - 210, bottom, 200, 40, "开始出图 (F5)", [this] { startBatch(); });
    startButton_->labelfont(FL_HELVETICA_BOLD);
    cancelButton_ = button(W - 210, bottom + 46, 200, 36, "取消 (Esc)", [this] { cancelBatch(); });
    // Cancel stays disabled until setBusy(true).
    cancelButton_->deactivate();
    summary_ = new Fl_Browser(10, bottom + 92, W - 20, H - bottom - 100);
    summary_->has_scrollbar(Fl_Browser_::VERTICAL);

    // Only the drawing list stretches when the window is resized.
    window_->resizable(drawings_);
    window_->end();
    // Esc cancels a batch; it never closes the window.
    window_->callback(
        [](Fl_Widget*, void* d) {
          // Any other window callback, such as the window manager's close, goes through close(),
          // so a running batch and unsaved schemes are dealt with.
          if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
          static_cast<MainWindow*>(d)->close();
        },
        this);
    // The options start as they were saved last time.
    showChoices(settings_.choices);
    say("把图纸加入列表，选好方案和选项，按 F5 开始出图。按 F1 查看帮助。");
  }

  // --- Drawing list ---------------------------------------------------------------------------
  void fillList() {
    // Rebuilding the browser drops its selection; move() reselects afterwards.
    drawings_->clear();
    for (std::size_t i = 0; i < list_.size(); ++i)
      drawings_->add(rowText(list_.path(i), list_.result(i)).c_str());
    // The longer title is kept in title_ so the text the label points to stays valid after this
    // call.
    window_->label(list_.size() == 0 ? kTitle
                                     : (title_ = std::string(kTitle) + " - " +
                                                 std::to_string(list_.size()) + " 张图纸")
                                           .c_str());
  }

  // Falls back to the current directory, or an empty string if that cannot be read.
  std::string dialogFolder() const {
    if (!settings_.drawingFolder.empty()) return settings_.drawingFolder;
    std::error_code ec;
    return fs::current_path(ec).string();
  }

  void addDrawings() {
    if (busy_) return;
    Variant files;
    Long chosen = 0;
    try {
      chosen = aidOpenFiles(toAnsi(u"添加图纸"), toAnsi(fromUtf8(dialogFolder())),
                            toAnsi(kOpenFilter), files);
    } catch (const Failure& f) {
      failed(f);
      return;
    }
    // Zero or less means the dialog was cancelled or nothing was chosen.
    if (chosen < 1) return;
    list_.addSelection(files);
    // Element 0 of the selection is its folder; remembering it makes the next dialog, in this
    // session or the next, open there.
    settings_.drawingFolder = toUtf8(files.toArray()[0].toText());
    fillList();
  }

  void addFolder() {
    if (busy_) return;
    Variant files;
    Long found = 0;
    // The folder browser opens where the drawings were last added from, in this session or the
    // one before.
    fs::path last = dialogFolder();
    std::error_code ec;
    // A remembered path that is not a directory falls back to its parent.
    if (!fs::is_directory(last, ec)) last = last.parent_path();
    setFolderBrowserStart(fromUtf8(last.string()));
    try {
      found = aidBrowseFiles(kDrawingPatterns, subfolders_->value() != 0, files);
    } catch (const Failure& f) {
      failed(f);
      return;
    }
    // A cancelled browse leaves files without an array.
    if (!files.isArray()) return;  // cancelled
    if (found < 1) {
      say("这个文件夹里没有图纸（*.dxf、*.dwg）。");
      return;
    }
    std::size_t added = list_.addSelection(files);
    settings_.drawingFolder = toUtf8(files.toArray()[0].toText());
    fillList();
    say("从文件夹添加了 " + std::to_string(added) + " 张图纸。");
  }

  std::vector<std::size_t> selectedRows() const {
    std::vector<std::size_t> rows;
    for (int line = 1; line <= drawings_->size(); ++line)
      if (drawings_->selected(line)) rows.push_back(static_cast<std::size_t>(line - 1));
    return rows;
  }

  void removeSelected() {
    if (busy_) return;
    std::vector<std::size_t> rows = selectedRows();
    // Removing from the highest row down keeps the lower indices valid: with rows 1 and 3
    // selected, 3 goes first, whereas removing 1 first would shift 3 to 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) list_.remove(*it);
    fillList();
  }

  void clearList() {
    if (busy_) return;
    list_.Clear();
    fillList();
  }

  void move(int direction) {
    if (busy_) return;
    std::vector<std::size_t> rows = selectedRows();
    // Moving is done only with exactly one row selected.
    if (rows.size() != 1) return;
    std::size_t to = direction < 0 ? list_.moveUp(rows[0]) : list_.moveDown(rows[0]);
    fillList();
    // The moved row is selected again at its new position, as a 1-based line.
    drawings_->select(static_cast<int>(to) + 1);
  }

  // --- Schemes --------------------------------------------------------------------------------
  void fillSchemes() {
    int chosen = schemeList_->value();
    schemeList_->clear();
    // "@b" makes the column bold in an FLTK browser, and tabs split the columns as column_char
    // set.
    schemeList_->add("@b使用\t@b名称\t@b打印设备\t@b图纸\t@b份数\t@b布满\t@b图框块名");
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
      const PlotScheme& s = schemes_.at(i);
      std::string row = std::string(s.IsUse == kTrue ? "是" : "否") + "\t" + toUtf8(s.ProjectName) +
                        "\t" + toUtf8(s.PrinterName) + "\t" + toUtf8(s.PaperLocaleName) + "\t" +
                        std::to_string(s.NumberOfCopies) + "\t" +
                        (s.IsCovered == kTrue ? "是" : "否") + "\t" + toUtf8(s.BlockName);
      schemeList_->add(row.c_str());
    }
    // The earlier selection is restored only if it was a scheme line and that line still exists.
    if (chosen > 1 && chosen <= schemeList_->size()) schemeList_->value(chosen);
  }

  long selectedScheme() const {
    int line = schemeList_->value();
    return line >= 2 ? line - 2 : -1;
  }

  void newScheme() {
    if (busy_) return;
    PlotScheme fresh;
    fresh.ProjectName = u"新方案";
    fresh.NumberOfCopies = 1;
    fresh.IsUse = kTrue;
    fresh.IsCovered = kTrue;
    // The editor's check adds the candidate to a copy of the table and returns what add returns,
    // so the real table changes only when the editor returns a result.
    auto edited = editScheme(session_, fresh, "新建出图方案", [this](const PlotScheme& s) {
      PlotScheme probe = s;
      SchemeTable copy = schemes_;
      return copy.add(probe);
    });
    if (!edited) return;
    schemes_.add(*edited);
    fillSchemes();
    // The last line is selected after the add.
    schemeList_->value(schemeList_->size());
  }

  void editSelectedScheme() {
    if (busy_) return;
    long row = selectedScheme();
    if (row < 0) return say("请先在方案表中选中一个方案。");
    auto edited = editScheme(session_, schemes_.at(static_cast<std::size_t>(row)), "编辑出图方案",
                             [this, row](const PlotScheme& s) {
                               SchemeTable copy = schemes_;
                               return copy.replace(static_cast<std::size_t>(row), s);
                             });
    if (!edited) return;
    schemes_.replace(static_cast<std::size_t>(row), *edited);
    fillSchemes();
  }

  void copyScheme() {
    if (busy_) return;
    long row = selectedScheme();
    if (row < 0) return say("请先在方案表中选中一个方案。");
    std::size_t at = schemes_.copy(static_cast<std::size_t>(row));
    fillSchemes();
    // copy returns the new scheme's index; +2 turns it into its browser line.
    schemeList_->value(static_cast<int>(at) + 2);
  }

  void deleteScheme() {
    if (busy_) return;
    long row = selectedScheme();
    if (row < 0) return say("请先在方案表中选中一个方案。");
    Text prompt = u"删除方案“" + schemes_.at(static_cast<std::size_t>(row)).ProjectName + u"”？";
    // Anything other than Yes leaves the scheme in place.
    if (messageBox(prompt, mb::kYesNo | mb::kQuestion, u"出图方案") != mb::kYes) return;
    schemes_.remove(static_cast<std::size_t>(row));
    fillSchemes();
  }

  void saveSchemes() {
    if (busy_) return;
    // save returns an empty string on success and the reason otherwise.
    std::string why = schemes_.save();
    if (why.empty())
      say("方案已保存到 " + toUtf8(fromAnsi(schemes_.file())));
    else
      messageBox(fromUtf8("方案保存失败：" + why), mb::kExclamation, u"出图方案");
  }

  // --- Options --------------------------------------------------------------------------------
  void showChoices(const PlotChoices& c) {
    // Exactly one route button is set per saved route.
    routeDevice_->value(c.route == PlotRoute::kDevice);
    routeFile_->value(c.route == PlotRoute::kPlotFile);
    routePdf_->value(c.route == PlotRoute::kPdf);
    pdfMode_->value(c.pdfMode);
    nameRule_->value(c.nameRule.c_str());
    pdfPrinter_->value(c.pdfPrinter.c_str());
    outputFolder_->value(c.outputFolder.c_str());
    autoRotate_->value(c.autoRotate);
    rotate180_->value(c.rotate180);
    overwrite_->value(c.overwrite);
    arrange_->value(c.arrange.c_str());
  }

  PlotChoices readChoices() const {
    PlotChoices c;
    // The plot file button is checked first, then PDF; with no button set the route is the device.
    c.route = routeFile_->value()  ? PlotRoute::kPlotFile
              : routePdf_->value() ? PlotRoute::kPdf
                                   : PlotRoute::kDevice;
    // With no PDF mode chosen, -1 becomes mode 1.
    c.pdfMode = pdfMode_->value() < 0 ? 1 : pdfMode_->value();
    c.nameRule = nameRule_->value();
    c.pdfPrinter = pdfPrinter_->value();
    c.outputFolder = outputFolder_->value();
    c.autoRotate = autoRotate_->value() != 0;
    c.rotate180 = rotate180_->value() != 0;
    c.overwrite = overwrite_->value() != 0;
    c.arrange = arrange_->value();
    return c;
  }

  void browseOutput() {
    AnsiText folder;
    try {
      folder = aidBrowseForFolder(toAnsi(u"请选择输出目录："));
    } catch (const Failure& f) {
      failed(f);
      return;
    }
    // An empty answer, e.g. a cancelled browse, leaves the field as it was.
    if (!folder.empty()) outputFolder_->value(toUtf8(fromAnsi(folder)).c_str());
  }

  // --- Batch ----------------------------------------------------------------------------------
  void setBusy(bool busy) {
    busy_ = busy;
    // The start and cancel buttons are always in opposite states.
    for (Fl_Widget* w : busyWidgets_) busy ? w->deactivate() : w->activate();
    busy ? startButton_->deactivate() : startButton_->activate();
    busy ? cancelButton_->activate() : cancelButton_->deactivate();
  }

  void startBatch() {
    if (busy_) return;
    settings_.choices = readChoices();
    // An options problem stops the start only when drawings are listed.
    if (std::string why = problemWith(settings_.choices); !why.empty() && list_.size() > 0) {
      messageBox(fromUtf8(why), mb::kExclamation, u"出图选项");
      return;
    }
    // The run lives on this stack frame; batch_ points to it only while run() is going, which is
    // how cancelBatch and close tell that a batch is running.
    BatchRun run(session_, list_, schemes_, settings_.choices);
    batch_ = &run;
    setBusy(true);
    progress_->reset();
    say("正在出图……按 Esc 取消。");
    PlotBars bars = progress_->bars();
    // The callback redraws progress and calls Fl::check, so Esc, the cancel button and the window
    // close are handled between frames; busy_ keeps startBatch from starting again.
    BatchSummary summary = run.run(bars, [this] {
      progress_->show();
      Fl::check();
    });
    batch_ = nullptr;
    setBusy(false);
    progress_->show();
    fillList();
    say(summaryText(summary));
    // A close asked for during the batch takes effect only now that it has ended.
    if (closeAsked_) window_->hide();
  }

  void cancelBatch() {
    // With no batch running, Esc does nothing.
    if (!batch_) return;
    batch_->cancel();
    say("正在取消：当前这一幅出完即停……");
  }

  // --- Window ---------------------------------------------------------------------------------
  void close() {
    // Closing mid-batch only asks the batch to cancel and marks the close for startBatch to
    // finish.
    if (batch_) {
      // The batch ends after the frame in hand; the window goes when it has.
      closeAsked_ = true;
      cancelBatch();
      return;
    }
    if (schemes_.modified()) {
      int answer =
          messageBox(u"出图方案已修改，是否保存？", mb::kYesNoCancel | mb::kQuestion, u"Velora");
      // Cancel keeps the window open; No closes without saving.
      if (answer == mb::kCancel) return;
      if (answer == mb::kYes) saveSchemes();
    }
    window_->hide();
    toolBar_.hide();
    if (help_) help_->hide();
  }

  void saveSettings() {
    // Drawings are saved as UTF-8 paths in list order, together with the current options and
    // window size.
    settings_.choices = readChoices();
    settings_.width = window_->w();
    settings_.height = window_->h();
    settings_.drawings.clear();
    for (const Text& p : list_.paths()) settings_.drawings.push_back(toUtf8(p));
    std::string why;
    try {
      why = writeSettings(settingsFile(), settings_);
    } catch (const Failure& f) {
      why = toUtf8(f.description());
    }
    (void)why;  // nothing to do about it with the window gone; next time opens with defaults
  }

  void showHelp() {
    if (!help_) {
      // Built once, on first use, and shown again afterwards.
      help_ = std::make_unique<Fl_Double_Window>(640, 560, "Velora 帮助");
      auto* view = new Fl_Help_View(0, 0, 640, 560);
      view->textfont(FL_HELVETICA);
      view->textsize(14);
      view->value(helpGuideHtml().c_str());
      help_->resizable(view);
      help_->end();
      centreOverMainWindow(*help_);
    }
    help_->show();
  }

  void showAbout() {
    messageBox(fromUtf8(aboutText(start_.version)), mb::kInformation, u"关于 Velora");
  }

  void say(const std::string& text) {
    // Each call replaces the summary, one browser line per text line.
    summary_->clear();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) summary_->add(line.c_str());
  }

  void failed(const Failure& f) { messageBox(f.description(), mb::kCritical, u"Velora"); }

  Session& session_;
  WindowStart start_;
  WindowSettings settings_;
  DrawingList list_;
  SchemeTable schemes_;
  // Non-null only during startBatch's run.
  BatchRun* batch_ = nullptr;
  bool busy_ = false;
  // Set by close() during a batch; startBatch hides the window once the batch has ended.
  bool closeAsked_ = false;
  std::string title_;

  // FLTK's group ownership makes the window own every widget created between its construction and
  // end().
  std::unique_ptr<Fl_Double_Window> window_;
  std::unique_ptr<Fl_Double_Window> help_;
  std::vector<std::unique_ptr<Action>> actions_;
  std::vector<Fl_Widget*> busyWidgets_;
  Fl_Menu_Bar* menu_ = nullptr;
  DropList* drawings_ = nullptr;
  Fl_Check_Button* subfolders_ = nullptr;
  Fl_Hold_Browser* schemeList_ = nullptr;
  Fl_Radio_Round_Button *routeDevice_ = nullptr, *routeFile_ = nullptr, *routePdf_ = nullptr;
  Fl_Choice* pdfMode_ = nullptr;
  Fl_Input *nameRule_ = nullptr, *pdfPrinter_ = nullptr, *outputFolder_ = nullptr,
           *arrange_ = nullptr;
  Fl_Check_Button *autoRotate_ = nullptr, *rotate180_ = nullptr, *overwrite_ = nullptr;
  std::unique_ptr<WindowProgress> progress_;
  Fl_Button *startButton_ = nullptr, *cancelButton_ = nullptr;
  Fl_Browser* summary_ = nullptr;
  // Declared after session_, which it takes; its start action runs startBatch like the F5 key.
  ToolBar toolBar_{session_, [this] { startBatch(); }};
};

}  // namespace

// The output folder comes from --out, then the saved settings, then $HOME/velora-out, or
// /tmp/velora-out when HOME is unset or empty; e.g. HOME=/home/u gives /home/u/velora-out.
int runMainWindow(Session& session, const WindowStart& start, std::ostream& err) {
  WindowSettings settings = readSettings(settingsFile());
  if (!start.outputFolder.empty()) settings.choices.outputFolder = start.outputFolder;
  if (settings.choices.outputFolder.empty()) {
    const char* home = std::getenv("HOME");
    settings.choices.outputFolder =
        (fs::path(home && *home ? home : "/tmp") / "velora-out").string();
  }
  std::vector<std::string> drawings = settings.drawings;
  // Drawings given on the command line replace the saved list rather than adding to it.
  if (!start.drawings.empty()) {
    std::ostringstream notes;
    drawings.clear();
    for (const DrawingArgument& d : expandDrawingArguments(start.drawings, false, notes)) {
      std::error_code ec;
      // Each path is made absolute so the list does not depend on the working directory.
      drawings.push_back(toUtf8(fromAnsi(fs::absolute(d.path, ec).string())));
    }
    // Notes from expanding the arguments go to err, not to the window.
    if (!notes.str().empty()) err << notes.str();
  }
  MainWindow window(session, start, std::move(settings));
  window.loadSchemes();
  window.fillDrawings(drawings);
  return window.run();
}

}  // namespace vel::app::gui
