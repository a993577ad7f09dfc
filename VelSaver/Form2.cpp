/*
 * Holds the window front's logic: the designer's control table, the folder check that a start
 * depends on, and Form2's handlers, which the FormModel hooks at the end reach by control name. A
 * start builds a fresh numbering DialogWatcher on the accepted folder and arms the port's timer.
 * Each tick then runs one watcher pass while the caption says running, and a stop only zeroes the
 * timer.
 */
#include "VelSaver/Form2.h"

#include "VelSaver/Form1.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"

namespace vel::saver {

namespace {

using K = Form2ControlKind;

// Positions are in twips relative to the parent, and Frame1 precedes the three controls inside it,
// as form2Layout requires.
constexpr Form2Control kLayout[] = {
    {"Frame1", K::kFrame, "", 120, 120, 6375, 855, u""},
    {"Label1", K::kLabel, "Frame1", 120, 360, 1215, 255, u"PDF保存目录："},
    {"Text1", K::kTextBox, "Frame1", 1320, 360, 4575, 270, u""},
    {"Command3", K::kButton, "Frame1", 6000, 360, 255, 255, u"<"},
    {"Command1", K::kButton, "", 4320, 1080, 855, 495, kStartCaption},
    {"Command2", K::kButton, "", 5400, 1080, 855, 495, u"退出"},
};

bool isDriveForm(const Text& text) {
  return text.ends_with(u":") || text.ends_with(u":\\") || text.ends_with(u":/");
}

}  // namespace

std::span<const Form2Control> form2Layout() {
  return kLayout;
}

std::optional<Text> acceptedOutputFolder(const Text& typed) {
  if (folderExists(typed)) {
    Text folder = typed;
    if (!folder.ends_with(u'/')) folder += u'/';
    return folder;
  }
  // A drive form that is no existing folder maps to the root: "C:\" gives "/".
  if (isDriveForm(typed)) return Text(u"/");
  return std::nullopt;
}

Form2::Form2(Form2Port& port, DesktopWindows& desktop) : port_(port), desktop_(desktop) {}

void Form2::clickBrowse() {
  folderText_ = port_.browseFolder(kBrowsePrompt);
}

void Form2::clickStartStop() {
  if (running()) {
    // A stop keeps watcher_ and outputFolder_, and the next start replaces the watcher.
    port_.setTimerInterval(std::chrono::milliseconds(0));
    folderEditable_ = true;
    startStopCaption_ = kStartCaption;
    return;
  }
  std::optional<Text> folder = acceptedOutputFolder(folderText_);
  if (!folder) {
    messageBox(kMissingFolderText, mb::kCritical, kErrorTitle);
    return;
  }
  // The folder box locks only after acceptance; a refused folder leaves every state unchanged.
  folderEditable_ = false;
  outputFolder_ = *folder;
  watcher_ = std::make_unique<DialogWatcher>(
      desktop_, SaveTarget{SaveTarget::Kind::kNumberedInFolder, outputFolder_});
  port_.setTimerInterval(kWindowTickInterval);
  startStopCaption_ = kStopCaption;
  port_.moveToTopRight();
}

void Form2::clickExit() {
  port_.setTimerInterval(std::chrono::milliseconds(0));
  ended_ = true;
}

void Form2::setFolderText(const Text& text) {
  folderText_ = text;
}

void Form2::timerTick() {
  if (running() && watcher_) watcher_->tick();
}

}  // namespace vel::saver

namespace vel::saver {
namespace {

// Maps the designer kinds onto the binder's; the trailing return covers only a value outside the
// enum.
FormControlKind formKind(Form2ControlKind kind) {
  switch (kind) {
    case Form2ControlKind::kFrame:
      return FormControlKind::kEtchedFrame;
    case Form2ControlKind::kLabel:
      return FormControlKind::kLabel;
    case Form2ControlKind::kTextBox:
      return FormControlKind::kTextBox;
    case Form2ControlKind::kButton:
      return FormControlKind::kButton;
  }
  return FormControlKind::kLabel;
}

}  // namespace

FormLayout form2WindowLayout() {
  FormLayout layout{
      twipsToPixels(kForm2ClientWidthTwips), twipsToPixels(kForm2ClientHeightTwips), {}};
  // Every twip measure becomes pixels rounded to nearest: the client width 6615 becomes (6615 + 7)
  // / 15 = 441.
  for (const Form2Control& c : form2Layout())
    layout.controls.push_back({std::string(c.name), formKind(c.kind), std::string(c.parent),
                               twipsToPixels(c.left), twipsToPixels(c.top), twipsToPixels(c.width),
                               twipsToPixels(c.height)});
  return layout;
}

// Text1 and Command1 report live state. Every other control takes its design-time text from the
// table, and Command3 is enabled only while the folder is editable.
FormControlState Form2::controlState(const std::string& name) const {
  if (name == "Text1") return {true, folderEditable(), false, folderText()};
  if (name == "Command1") return {true, true, false, startStopCaption()};
  FormControlState state;
  for (const Form2Control& c : form2Layout())
    if (c.name == name) state.text = Text(c.text);
  if (name == "Command3") state.enabled = folderEditable();
  return state;
}

// Unknown names are ignored, so clicks forwarded from labels or the frame do nothing.
void Form2::click(const std::string& name) {
  if (name == "Command3")
    clickBrowse();
  else if (name == "Command1")
    clickStartStop();
  else if (name == "Command2")
    clickExit();
}

void Form2::changeText(const std::string& name, const Text& text) {
  if (name == "Text1") setFolderText(text);
}

}  // namespace vel::saver
