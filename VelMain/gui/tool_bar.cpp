/*
 * Builds the tool window's buttons from one static table of tools and asks each tool's options in
 * a small modal dialog. A tool button's action runs askToolOptions and then tells the user the
 * tool cannot act here. The last button calls the plot function the window was given.
 */
#include "VelMain/gui/tool_bar.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <optional>

#include "VelMain/gui/window_placement.h"

#include "vel/platform/fltk/fltk_form.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::app::gui {
namespace {

// One tool: its command name, button label and question, and either a choice list or a text field
// with default text.
struct ToolEntry {
  const char* tool;
  const char* label;
  const char* question;
  std::vector<const char*> choices;  // empty: a text field
  const char* defaultText;
};

const std::vector<ToolEntry>& tools() {
  static const std::vector<ToolEntry> all = {
      {"align",
       "对齐",
       "对齐方式：",
       {"左对齐", "水平居中", "右对齐", "顶对齐", "垂直居中", "底对齐"},
       ""},
      {"distribute", "分布", "分布方向：", {"x", "y"}, ""},
      {"number", "编号", "起始编号：", {}, "1"},
      {"tidy", "整理", "属性配置文件：", {}, "velora_tidy.ini"},
      {"count", "统计", "表格列：", {}, "序号;图块名;数量"},
  };
  return all;
}

}  // namespace

std::optional<ToolRequest> askToolOptions(const std::string& tool) {
  const ToolEntry* entry = nullptr;
  for (const ToolEntry& t : tools())
    if (tool == t.tool) entry = &t;
  // A name not in the table opens no dialog.
  if (!entry) return std::nullopt;
  Fl_Double_Window dialog(360, 120, entry->label);
  auto* question = new Fl_Box(10, 15, 110, 26, entry->question);
  question->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
  Fl_Choice* choice = nullptr;
  Fl_Input* input = nullptr;
  // A tool with choices gets a list starting on its first entry; otherwise it gets a text field
  // holding the default.
  if (!entry->choices.empty()) {
    choice = new Fl_Choice(125, 15, 220, 26);
    for (const char* c : entry->choices) choice->add(c);
    choice->value(0);
  } else {
    input = new Fl_Input(125, 15, 220, 26);
    input->value(entry->defaultText);
  }
  auto* ok = new Fl_Return_Button(135, 75, 100, 30, "确定");
  auto* cancel = new Fl_Button(245, 75, 100, 30, "取消");
  dialog.end();
  dialog.set_modal();
  centreOverMainWindow(dialog);
  int answer = 0;  // 1 ok, 2 cancel
  ok->callback([](Fl_Widget*, void* a) { *static_cast<int*>(a) = 1; }, &answer);
  cancel->callback([](Fl_Widget*, void* a) { *static_cast<int*>(a) = 2; }, &answer);
  // Closing the dialog counts as cancel.
  dialog.callback([](Fl_Widget*, void* a) { *static_cast<int*>(a) = 2; }, &answer);
  dialog.show();
  while (answer == 0 && dialog.shown()) Fl::wait();
  if (answer != 1) return std::nullopt;
  ToolRequest request{entry->tool, {}};
  // The argument is the chosen entry's text (e.g. "x") or the typed text.
  request.arguments.push_back(choice ? entry->choices[static_cast<std::size_t>(choice->value())]
                                     : input->value());
  return request;
}

ToolBar::ToolBar(Session& session, std::function<void()> plot)
    : session_(session), plot_(std::move(plot)) {}

ToolBar::~ToolBar() = default;

void ToolBar::show() {
  // Built once, on the first show; later shows reuse it.
  if (!window_) {
    // One 56-pixel slot per tool plus the plot button: with five tools, 6 × 56 + 8 = 344 pixels
    // wide.
    const int n = static_cast<int>(tools().size()) + 1;
    window_ = std::make_unique<Fl_Double_Window>(n * 56 + 8, 40, "Velora 工具");
    int x = 4;
    auto add = [&](const char* label, std::function<void()> action) {
      auto* b = new Fl_Button(x, 4, 52, 32, label);
      // Each action lives in its own heap slot, so the pointer given as callback data stays valid
      // as actions_ grows.
      actions_.push_back(std::make_unique<std::function<void()>>(std::move(action)));
      b->callback([](Fl_Widget*, void* d) { (*static_cast<std::function<void()>*>(d))(); },
                  actions_.back().get());
      x += 56;
      return b;
    };
    for (const ToolEntry& t : tools()) {
      std::string tool = t.tool;
      add(t.label, [this, tool] { use(tool); });
    }
    add("出图", [this] { plot_(); })->labelfont(FL_HELVETICA_BOLD);
    window_->end();
  }
  window_->show();
  // keepWindowAbove is called after every show, not only the first.
  keepWindowAbove(*window_);
}

void ToolBar::hide() {
  // Hiding keeps the window and its buttons for the next show.
  if (window_) window_->hide();
}

void ToolBar::use(const std::string& tool) {
  std::optional<ToolRequest> request = askToolOptions(tool);
  if (!request) return;
  (void)session_;
  // The tool edits the objects picked on a drawing; this window has no drawing to pick on.
  messageBox(
      u"此工具要在图纸视图中选择对象后执行，本版本尚无图纸视图。\n"
      u"可在命令行使用 velora " +
          fromUtf8(request->tool) + u"。",
      mb::kInformation, u"Velora 工具");
}

}  // namespace vel::app::gui
