/*
 * Runs the install wizard's page logic without a window: a map of control states, filled from the
 * designer table, is changed per page index, and the view reads it back by name. Clicks and typed
 * text arrive by control name through click and changeText, move page_ between 0 and 4, and each
 * change ends in changed(), which calls the view's callback. Entering page 3 runs copyPackage at
 * once through CopyView, which routes file lines, the bar, event pumping and the cancel flag back
 * through the form and its port. The outcome either ends the run with an exit status or fills the
 * finish page 4.
 */
#include "Setup/Form1.h"

#include <cmath>

#include "Setup/form_layout.h"
#include "Setup/messages.h"
#include "Setup/session.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::setup {

namespace {

// The decimal digits are ASCII, so each char widens to one code unit: -12 gives "-12".
Text decimal(long n) {
  std::string s = std::to_string(n);
  return Text(s.begin(), s.end());
}

// Asked by clickCommand3; only a "Yes" answer leaves or cancels.
const Text kCancelQuestion =
    u"安装还没有完成，您确定要退出吗？\r\r如果您现在退出安装程序，本软件将不会被安装到您的计算机中"
    u"。"
    u"\r\r您也可以稍候再运行安装程序来完成安装。\r\r要继续安装请点击“否”，要退出安装请点击“是”。";

}  // namespace

// The percentage is printed first with the copy pen on a cleared rectangle; the bar is then laid
// over it with the not-XOR pen, so this order is what inverts the text under the bar.
void drawProgress(PictureBox& box, double f, Long colour) {
  box.SetAutoRedraw(kTrue);
  // A colour of 0 takes the default 0xFF0000.
  box.SetForeColor(colour == 0 ? 0xFF0000 : colour);
  box.SetBackColor(0xFFFFFF);
  // Rounds half up: f = 0.456 gives floor(46.1) = 46, so "46%"; the bar below still uses the
  // unrounded f.
  auto p = static_cast<long>(std::floor(f * 100 + 0.5));
  Text text = decimal(p) + u"%";
  Single w = box.TextWidth(text);
  Single h = box.TextHeight(text);
  Single x = box.ScaleWidth() / 2 - w / 2;
  Single y = box.ScaleHeight() / 2 - h / 2;
  box.SetDrawMode(draw_mode::kCopyPen);
  // Only the text's rectangle, centred from the half width and half height, is cleared.
  box.FillBox(x, y, x + w, y + h, box.BackColor());
  box.SetCurrentX(x);
  box.SetCurrentY(y);
  box.Print(text);
  box.SetDrawMode(draw_mode::kNotXorPen);
  // For f of 0 or less the whole box is filled with the background in copy pen, covering the text
  // as well.
  if (f > 0) {
    box.FillBox(0, 0, static_cast<Single>(box.ScaleWidth() * f), box.ScaleHeight(),
                box.ForeColor());
  } else {
    box.SetDrawMode(draw_mode::kCopyPen);
    box.FillBox(0, 0, box.ScaleWidth(), box.ScaleHeight(), box.BackColor());
  }
  box.Refresh();
}

// Each control's state starts from its layout row's enabled flag and design text.
Form1::Form1(const PackageInfo& info, const PackageSource& source, Text defaultFolder,
             Form1Port& port, std::chrono::milliseconds pace)
    : info_(info),
      source_(source),
      port_(port),
      pace_(pace),
      defaultFolder_(std::move(defaultFolder)) {
  for (const ControlLayout& layout : form1Layout())
    controls_[std::string(layout.name)] = {true, layout.enabled, false, Text(layout.text)};
  // The refusal option starts selected, so Next on the licence page stays disabled until Option1
  // is clicked.
  c("Option2").selected = true;
  c("TxtSoftPath").text = defaultFolder_;
  // Computed once; page 2 shows it in Label8.
  neededMb_ = setup::neededMegabytes(info_.neededBytes());
}

namespace {

// A one-to-one map; the trailing return is reached only for a value outside the enumerators.
FormControlKind formKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame:
      return FormControlKind::kFrame;
    case ControlKind::kHeaderBand:
      return FormControlKind::kBand;
    case ControlKind::kLabel:
      return FormControlKind::kLabel;
    case ControlKind::kButton:
      return FormControlKind::kButton;
    case ControlKind::kOption:
      return FormControlKind::kOption;
    case ControlKind::kTextBox:
      return FormControlKind::kTextBox;
    case ControlKind::kLicenceBox:
      return FormControlKind::kLicenceBox;
    case ControlKind::kPicture:
      return FormControlKind::kPicture;
  }
  return FormControlKind::kLabel;
}

}  // namespace

// Keeps the table's order and converts every place and size to pixels.
FormLayout form1WindowLayout() {
  FormLayout layout{twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips), {}};
  for (const ControlLayout& c : form1Layout())
    layout.controls.push_back({std::string(c.name), formKind(c.kind), std::string(c.parent),
                               twipsToPixels(c.left), twipsToPixels(c.top), twipsToPixels(c.width),
                               twipsToPixels(c.height), c.font.points, c.font.bold});
  return layout;
}

// Names other than these six are ignored.
void Form1::click(const std::string& name) {
  if (name == "NextCmd")
    clickNext();
  else if (name == "BackCmd")
    clickBack();
  else if (name == "Command3")
    clickCommand3();
  else if (name == "Command4")
    clickCommand4();
  else if (name == "Option1")
    clickOption1();
  else if (name == "Option2")
    clickOption2();
}

// Only the folder box reacts to typed text.
void Form1::changeText(const std::string& name, const Text& text) {
  if (name == "TxtSoftPath") setFolderText(text);
}

// The name must be one of the layout's controls.
ControlState& Form1::c(std::string_view name) {
  return controls_.find(name)->second;
}

const ControlState& Form1::control(std::string_view name) const {
  return controls_.find(name)->second;
}

void Form1::show(std::initializer_list<std::string_view> names, bool visible) {
  for (std::string_view name : names) c(name).visible = visible;
}

void Form1::changed() {
  if (changed_) changed_();
}

// Once ended_ is set, clickNext, clickBack, clickCommand3 and clickCommand4 return at once.
void Form1::end(int status) {
  ended_ = true;
  exitStatus_ = status;
  changed();
}

void Form1::start() {
  caption_ = info_.displayName() + u"安装";
  c("Text1").text = info_.licence;
  c("Option3").text = u" " + info_.shortName;
  page_ = 0;
  getDisplayInterface();
}

// Each case hides the other pages' frames; page 4 keeps Frame5 from page 3, hides only the bar and
// its label, and reuses Label11 and Label12 for the finish lines. changed() runs before the
// install so the view shows page 3 before copying starts.
void Form1::getDisplayInterface() {
  const Text name = info_.displayName();
  switch (page_) {
    case 0:
      show({"Frame1"}, true);
      show({"Frame2", "Frame3", "Frame4", "Frame5", "Option3"}, false);
      c("Label2").text = u"欢迎使用 " + name + u" 安装向导";
      c("Label1").text = u"本程序将安装 " + name +
                         u"。\r\r建议您在继续之前关闭所有其它应用程序。\r\r"
                         u"点击“下一步”继续，或者点击“取消”退出安装。";
      c("NextCmd").enabled = true;
      c("BackCmd").visible = false;
      break;
    case 1:
      show({"Option3", "Frame3", "Frame2"}, true);
      show({"Frame1", "Frame4", "Frame5"}, false);
      c("Label4").text = u"许可协议";
      c("Label5").text = u"请在继续之前仔细阅读以下重要信息！";
      // Next follows the acceptance option, so going back and forward again keeps the choice.
      c("NextCmd").enabled = c("Option1").selected;
      c("BackCmd").visible = true;
      break;
    case 2:
      show({"Option3", "Frame4"}, true);
      show({"Frame1", "Frame2", "Frame5"}, false);
      c("Label4").text = u"安装位置";
      c("Label5").text = u"请选择软件安装目录！";
      c("Label8").text = u"至少需要" + decimal(neededMb_) + u"M磁盘空间。";
      c("NextCmd").enabled = true;
      c("BackCmd").visible = true;
      break;
    case 3:
      show({"Option3", "Frame5", "Label9", "Label11", "Label12", "Picture2"}, true);
      show({"Frame1", "Frame2", "Frame4"}, false);
      c("Label4").text = u"安装进度";
      c("Label5").text = u"安装“" + name + u"”到您的计算机中！";
      c("Label10").text = u"安装程序正在安装“" + info_.title + u"”到您的计算机中，请稍候...";
      c("NextCmd").visible = true;
      c("NextCmd").enabled = false;
      c("BackCmd").visible = false;
      break;
    case 4:
      show({"Label9", "Picture2"}, false);
      // The current-file line and the cancel hint below it say where the program went, how to
      // start it, and which of the user's files were kept.
      c("Label11").text = finishWhere_;
      c("Label12").text = finishKept_;
      c("Label12").visible = !finishKept_.empty();
      c("Label4").text = u"完成安装";
      c("Label5").text = u"";
      c("Label10").text = name + u" 已成功安装。\r\r点击“完成”按钮退出安装程序。";
      c("Command3").text = u"完成(&F)";
      c("NextCmd").visible = false;
      c("BackCmd").visible = false;
      break;
  }
  changed();
  // Only page 3 installs; the install folder is read from the folder box at this moment.
  if (page_ != 3) return;
  installFolder_ = installFolderFrom(c("TxtSoftPath").text);
  // Without the host the run ends with status 1 before any file is copied.
  if (!port_.hostInstalled()) {
    messageBox(Text(message::kHostMissing), mb::kInformation, Text(message::kInformationTitle));
    end(1);
    return;
  }
  startInstall();
}

// The copy loop sees the window through this: Label11, Picture2, the events and the cancel.
class Form1::CopyView final : public InstallView {
 public:
  explicit CopyView(Form1& form) : form_(form) {}
  void showCurrentFile(const Text& line) override {
    form_.c("Label11").text = line;
    form_.changed();
  }
  void drawProgress(double f) override { form_.drawProgress(f); }
  void pumpEvents() override { form_.port_.pumpEvents(); }
  // clickCommand3 can set cancel_ during the copy only because pumpEvents lets clicks through.
  bool cancelRequested() override { return form_.cancel_; }
  void wait(std::chrono::milliseconds pace) override { form_.port_.wait(pace); }

 private:
  Form1& form_;
};

void Form1::drawProgress(double fraction) {
  setup::drawProgress(port_.progressPicture(), fraction, 0xFF0000);
  changed();
}

// copying_ blocks Next and Back while copyPackage runs; the target is released when the lambda
// returns, before the result is examined.
void Form1::startInstall() {
  copying_ = true;
  CopyView view(*this);
  const std::filesystem::path product = productFolder(installFolder_, info_);
  InstallResult result = [&] {
    std::unique_ptr<InstallTarget> target = port_.installTarget(product);
    return copyPackage(info_, source_, *target, view, pace_);
  }();
  copying_ = false;
  // A cancel ends with status 1 and no message; a failure shows its description first.
  if (result.outcome == InstallOutcome::kCancelled) return end(1);
  if (result.outcome == InstallOutcome::kFailed) {
    messageBox(result.failure, mb::kCritical, Text(message::kInstallFailedTitle));
    return end(1);
  }
  Text shortcut = shortcutName(info_);
  // A shortcut failure is reported but the install still finishes; the shortcut name is cleared so
  // the finish text is built without it.
  if (auto failure = port_.createShortcut(installFolder_)) {
    messageBox(message::shortcutFailed(*failure), mb::kExclamation,
               Text(message::kInformationTitle));
    shortcut.clear();
  }
  finishWhere_ = message::whereInstalled(product / kMainProgram, shortcut);
  finishKept_ = message::keptUserFiles(result.keptUserFiles);
  page_ = 4;
  getDisplayInterface();
}

void Form1::clickNext() {
  // Refused after the end, during the copy, while disabled or hidden, and from page 3 on; the step
  // from page 2 to 3 is the one that starts the install.
  if (ended_ || copying_ || !c("NextCmd").enabled || !c("NextCmd").visible || page_ >= 3) return;
  ++page_;
  getDisplayInterface();
}

void Form1::clickBack() {
  // Refused on page 0 and from page 3 on.
  if (ended_ || copying_ || !c("BackCmd").visible || page_ == 0 || page_ >= 3) return;
  --page_;
  getDisplayInterface();
}

// On page 4 the button is "Finish" and ends with 0. On page 3 a Yes only sets cancel_: copyPackage
// sees it after the current file, rolls back, and startInstall ends with 1. On other pages a Yes
// ends with 1 at once.
void Form1::clickCommand3() {
  if (ended_) return;
  if (page_ == 4) return end(0);
  if (cancel_) return;  // already confirmed; the copy is rolling back
  int answer = messageBox(kCancelQuestion, mb::kInformation | mb::kYesNo, u"退出安装");
  if (answer != mb::kYes) return;
  if (page_ == 3) {
    cancel_ = true;
    return;
  }
  end(1);
}

void Form1::clickCommand4() {
  if (ended_) return;
  Text folder = port_.browseFolder(Text(message::kFolderPrompt));
  if (folder.empty()) return;
  // A trailing slash is added when missing: "/opt" becomes "/opt/".
  c("TxtSoftPath").text = folder.ends_with(u'/') ? folder : folder + u"/";
  changed();
}

// The two options are kept exclusive here, by hand.
void Form1::clickOption1() {
  c("Option1").selected = true;
  c("Option2").selected = false;
  c("NextCmd").enabled = true;
  changed();
}

void Form1::clickOption2() {
  c("Option2").selected = true;
  c("Option1").selected = false;
  c("NextCmd").enabled = false;
  changed();
}

void Form1::setFolderText(const Text& text) {
  // The folder must be an absolute path: a text that does not begin with "/" goes back to the
  // default folder at once; an empty box is left while the user types.
  c("TxtSoftPath").text = text;
  // Typing "opt" resets the box to the default folder, while "/o" is kept.
  if (!text.empty() && text.front() != u'/') c("TxtSoftPath").text = defaultFolder_;
  changed();
}

}  // namespace vel::setup
