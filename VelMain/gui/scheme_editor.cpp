/*
 * Runs the modal dialog that edits one plot scheme. Editor builds the widgets, fills the device
 * and style lists from the host, loads a scheme into them and reads them back onto a copy of the
 * starting scheme. editScheme loops on FLTK events until a button sets Editor's state. A taken
 * answer is checked by the caller's refusal and then by the host's paper lookup, and a refused
 * answer shows a message and reopens the loop instead of closing.
 */
#include "VelMain/gui/scheme_editor.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Spinner.H>

#include <algorithm>
#include <memory>
#include <vector>

#include "VelMain/commands/scheme_paper.h"
#include "VelMain/gui/scheme_table.h"
#include "VelMain/gui/window_placement.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::app::gui {
namespace {

// FLTK reads "/", "\\", "&" and "_" in menu texts as its own marks.
void addPlain(Fl_Choice* choice, const std::string& text) {
  // Adding a plain placeholder and then replacing its label keeps add from parsing the real text.
  int at = choice->add("x");
  choice->replace(at, text.c_str());
}

// Returns the first index whose text matches case-insensitively, or -1.
int indexOf(const std::vector<std::string>& items, const std::string& wanted) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (equalsIgnoreCase(fromUtf8(items[i]), fromUtf8(wanted))) return static_cast<int>(i);
  return -1;
}

struct Editor {
  Session& session;
  // Built before the constructor body runs, so it is the open group that each widget made there
  // joins; the window then owns and deletes them.
  Fl_Double_Window window{560, 300};
  Fl_Input* name;
  Fl_Choice* device;
  Fl_Choice* paper;
  Fl_Choice* style;
  Fl_Spinner* copies;
  Fl_Check_Button* fit;
  Fl_Check_Button* inUse;
  Fl_Input* blocks;
  std::vector<std::string> devices, styles;  // UTF-8
  std::vector<PaperEntry> papers;
  // Stays kOpen until a button or the window's close sets it; editScheme resets kTaken to kOpen
  // before checking the answer.
  enum { kOpen, kTaken, kCancelled } state = kOpen;

  explicit Editor(Session& s) : session(s) {
    const int lx = 20, fx = 140, fw = 400, h = 26;
    int y = 20;
    // Places a right-aligned label at the current y, returns that y and moves down one row: 20,
    // 56, 92, and so on.
    auto row = [&](const char* label) {
      auto* box = new Fl_Box(lx, y, fx - lx - 10, h, label);
      box->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
      y += h + 10;
      return y - h - 10;
    };
    name = new Fl_Input(fx, row("方案名称："), fw, h);
    device = new Fl_Choice(fx, row("打印设备："), fw, h);
    paper = new Fl_Choice(fx, row("图纸尺寸："), fw, h);
    style = new Fl_Choice(fx, row("打印样式表："), fw, h);
    copies = new Fl_Spinner(fx, row("打印份数："), 90, h);
    copies->minimum(1);
    copies->maximum(999);
    copies->step(1);
    // y - h - 10 is the copies row just placed, so the two check buttons share that row.
    fit = new Fl_Check_Button(fx + 120, y - h - 10, 120, h, "布满图纸");
    inUse = new Fl_Check_Button(fx + 250, y - h - 10, 120, h, "使用");
    blocks = new Fl_Input(fx, row("图框块名："), fw, h);
    blocks->tooltip("多个图块名用分号隔开");
    auto* ok = new Fl_Return_Button(fx + fw - 210, y + 10, 100, 30, "确定");
    auto* cancel = new Fl_Button(fx + fw - 100, y + 10, 100, 30, "取消");
    window.end();
    window.set_modal();
    ok->callback([](Fl_Widget*, void* e) { static_cast<Editor*>(e)->state = kTaken; }, this);
    cancel->callback([](Fl_Widget*, void* e) { static_cast<Editor*>(e)->state = kCancelled; },
                     this);
    window.callback([](Fl_Widget*, void* e) { static_cast<Editor*>(e)->state = kCancelled; }, this);
    // Changing the device refills the papers with no name to keep, so the first paper is chosen.
    device->callback([](Fl_Widget*, void* e) { static_cast<Editor*>(e)->fillPapers({}); }, this);
    devices = plotDevices(session);
    for (const std::string& d : devices) addPlain(device, d);
    styles = plotStyles(session);
    for (const std::string& s : styles) addPlain(style, s);
  }

  std::string chosenDevice() const {
    int at = device->value();
    return at >= 0 && at < static_cast<int>(devices.size()) ? devices[at] : std::string();
  }

  // Selects the paper whose canonical name matches, else the first, else nothing (-1) when the
  // device has none.
  void fillPapers(const Text& canonical) {
    paper->clear();
    papers = papersOf(session, toAnsi(fromUtf8(chosenDevice())));
    int chosen = papers.empty() ? -1 : 0;
    for (std::size_t i = 0; i < papers.size(); ++i) {
      addPlain(paper, toUtf8(papers[i].LocaleName));
      if (papers[i].CanonicalName == canonical) chosen = static_cast<int>(i);
    }
    paper->value(chosen);
    paper->redraw();
  }

  void load(const PlotScheme& s) {
    name->value(toUtf8(s.ProjectName).c_str());
    std::string deviceName = toUtf8(s.PrinterName);
    int at = indexOf(devices, deviceName);
    if (at < 0 && !deviceName.empty()) {
      // A device the host does not know (the scheme came from another machine) stays shown.
      devices.push_back(deviceName);
      addPlain(device, deviceName);
      at = static_cast<int>(devices.size()) - 1;
    }
    // A new scheme starts on the host's first device with papers (the host lists "无" first,
    // a device that plots nothing).
    for (std::size_t i = 0; at < 0 && i < devices.size(); ++i)
      if (!papersOf(session, toAnsi(fromUtf8(devices[i]))).empty()) at = static_cast<int>(i);
    device->value(at);
    // Papers follow the device, so they are filled only after the device is set.
    fillPapers(s.PaperCanonicalName);
    std::string styleName = toUtf8(s.PrintStyle);
    int st = indexOf(styles, styleName);
    if (st < 0 && !styleName.empty()) {
      styles.push_back(styleName);
      addPlain(style, styleName);
      st = static_cast<int>(styles.size()) - 1;
    }
    // With no style in the scheme, acad.ctb is chosen when the host lists it, else the first
    // style.
    if (st < 0 && !styles.empty()) st = std::max(indexOf(styles, "acad.ctb"), 0);
    style->value(st);
    // Copies below 1 show as 1, the spinner's minimum.
    copies->value(s.NumberOfCopies < 1 ? 1 : s.NumberOfCopies);
    fit->value(s.IsCovered == kTrue);
    inUse->value(s.IsUse == kTrue);
    blocks->value(toUtf8(s.BlockName).c_str());
  }

  PlotScheme read(const PlotScheme& start) const {
    // Fields the dialog does not show carry over from the starting scheme.
    PlotScheme s = start;
    s.ProjectName = trimSpaces(fromUtf8(name->value()));
    s.PrinterName = fromUtf8(chosenDevice());
    int p = paper->value();
    // With no paper selected, the starting scheme's paper names are kept.
    if (p >= 0 && p < static_cast<int>(papers.size())) {
      s.PaperCanonicalName = papers[p].CanonicalName;
      s.PaperLocaleName = papers[p].LocaleName;
    }
    int st = style->value();
    s.PrintStyle = st >= 0 && st < static_cast<int>(styles.size()) ? fromUtf8(styles[st]) : Text();
    s.NumberOfCopies = static_cast<Integer>(copies->value());
    s.IsCovered = fit->value() ? kTrue : kFalse;
    s.IsUse = inUse->value() ? kTrue : kFalse;
    s.BlockName = trimSpaces(fromUtf8(blocks->value()));
    return s;
  }
};

}  // namespace

std::optional<PlotScheme> editScheme(Session& session, const PlotScheme& start,
                                     const std::string& title,
                                     const std::function<std::string(const PlotScheme&)>& refusal) {
  Editor editor(session);
  editor.window.label(title.c_str());
  editor.load(start);
  centreOverMainWindow(editor.window);
  editor.window.show();
  // Fl::wait handles events until a callback sets the state; the loop also ends if the window
  // stops being shown.
  while (editor.window.shown()) {
    Fl::wait();
    if (editor.state == Editor::kCancelled) return std::nullopt;
    if (editor.state != Editor::kTaken) continue;
    // Reset first so that a refused answer leaves the dialog open for another try.
    editor.state = Editor::kOpen;
    PlotScheme scheme = editor.read(start);
    std::string why = refusal(scheme);
    // The paper's size is the host's; a device or paper it does not know cannot be plotted on.
    if (why.empty()) why = fillPaperFromDevice(session, scheme, true);
    if (why.empty()) return scheme;
    // The loop goes on after the message, with the user's entries still in place.
    messageBox(fromUtf8("方案不能保存：" + why), mb::kExclamation, u"出图方案");
  }
  return std::nullopt;
}

}  // namespace vel::app::gui
