// The window front: a small window that stays on top, where a user types or browses to an output
// folder and starts and stops the watcher by hand. This is the window's logic; main shows it in
// a real window and forwards the clicks. Message boxes go through the process-wide message box.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "VelSaver/GetCmbText.h"
#include "vel/automation.h"
#include "vel/platform/form_model.h"

namespace vel::saver {

enum class Form2ControlKind { kFrame, kLabel, kTextBox, kButton };

struct Form2Control {
  std::string_view name;
  Form2ControlKind kind;
  std::string_view parent;       // empty: the window
  int left, top, width, height;  // twips, relative to the parent
  std::u16string_view text;      // at design time
};

inline constexpr int kForm2ClientWidthTwips = 6615;
inline constexpr int kForm2ClientHeightTwips = 1695;
inline constexpr char16_t kForm2Caption[] = u"自动保存PDF文件  Beta1";
inline constexpr char16_t kStartCaption[] = u"启动";
inline constexpr char16_t kStopCaption[] = u"停止";
inline constexpr char16_t kBrowsePrompt[] = u"请选择目录：";
inline constexpr char16_t kMissingFolderText[] = u"路径不存在，请输入正确的路径!";
inline constexpr std::chrono::milliseconds kWindowTickInterval{800};

// Parents before their children.
std::span<const Form2Control> form2Layout();

// Twips to pixels at 96 dots per inch (15 twips a pixel).
constexpr int twipsToPixels(int twips) {
  return (twips + 7) / 15;
}

// The output folder a start takes from the folder box, or nothing when the box is refused: an
// existing folder as typed, with a separator appended (not trimmed: names here may end in a
// blank, so the trimmed text could be another folder than the one checked), or a drive form
// ending in ":" or ":\" (":/" too), accepted untested. A drive has no place in this file system;
// its root folder here is the root, "/".
std::optional<Text> acceptedOutputFolder(const Text& typed);

// What the window needs from the world beside message boxes.
class Form2Port {
 public:
  virtual ~Form2Port() = default;
  virtual Text browseFolder(const Text& prompt) = 0;  // empty on cancel
  // 0 stops the timer.
  virtual void setTimerInterval(std::chrono::milliseconds interval) = 0;
  // Top edge to 0, right edge to the screen's right edge.
  virtual void moveToTopRight() = 0;
};

// The window's controls in pixels, from the designer's table.
FormLayout form2WindowLayout();

class Form2 final : public FormModel {
 public:
  Form2(Form2Port& port, DesktopWindows& desktop);

  void clickBrowse();                    // Command3
  void clickStartStop();                 // Command1
  void clickExit();                      // Command2, and the window's close box
  void setFolderText(const Text& text);  // the user typed in Text1
  void timerTick();                      // Timer1

  const Text& folderText() const { return folderText_; }
  const Text& startStopCaption() const { return startStopCaption_; }
  bool running() const { return startStopCaption_ != kStartCaption; }
  // Text1 and Command3.
  bool folderEditable() const { return folderEditable_; }
  const Text& outputFolder() const { return outputFolder_; }
  bool ended() const override { return ended_; }

  // The window as its binder sees it: Command3 browses, Command1 starts and stops, Command2 and
  // the close box end; Text1 is the folder box.
  FormLayout layout() const override { return form2WindowLayout(); }
  Text caption() const override { return kForm2Caption; }
  FormControlState controlState(const std::string& name) const override;
  void click(const std::string& name) override;
  void changeText(const std::string& name, const Text& text) override;
  void close() override { clickExit(); }

 private:
  Form2Port& port_;
  DesktopWindows& desktop_;
  Text folderText_;
  Text startStopCaption_ = kStartCaption;
  bool folderEditable_ = true;
  Text outputFolder_;
  std::unique_ptr<DialogWatcher> watcher_;
  bool ended_ = false;
};

}  // namespace vel::saver
