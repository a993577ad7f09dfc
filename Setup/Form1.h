// The wizard window's logic: the page index, the state of every control, the texts, the buttons
// and the copy. Tests drive it headless; the window view draws it and forwards clicks. Message
// boxes go through the process-wide message box.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Setup/install.h"
#include "Setup/package.h"
#include "vel/controls.h"
#include "vel/platform/form_model.h"
#include "vel/platform/registry_view.h"

namespace vel::setup {

using ControlState = FormControlState;

// What the window needs from the world beside message boxes.
class Form1Port {
 public:
  virtual ~Form1Port() = default;
  virtual Text browseFolder(const Text& prompt) = 0;  // empty on cancel
  virtual PictureBox& progressPicture() = 0;          // Picture2
  // Lets the window process pending events (repaint, clicks); called twice per file.
  virtual void pumpEvents() = 0;
  virtual void wait(std::chrono::milliseconds pace) = 0;
  // The product folder as one install's transaction.
  virtual std::unique_ptr<InstallTarget> installTarget(
      const std::filesystem::path& productFolder) = 0;
  virtual bool hostInstalled() = 0;
  // The desktop launcher; the failure's description when it cannot be made (the install still
  // finishes: the product is complete without it).
  virtual std::optional<Text> createShortcut(const Text& installFolder) = 0;
};

// The wizard window's controls in pixels, from the designer's table.
FormLayout form1WindowLayout();

class Form1 final : public FormModel {
 public:
  // `defaultFolder` is the folder box's first text ("ProgramFiles" followed by "/").
  Form1(const PackageInfo& info, const PackageSource& source, Text defaultFolder, Form1Port& port,
        std::chrono::milliseconds pace = std::chrono::milliseconds(800));

  // Fills the licence, sets the caption and shows page 0 (the package was read and the system
  // checked before).
  void start();

  void clickNext();
  void clickBack();
  void clickCommand3();  // cancel, later finish; also the window's close box
  void clickCommand4();  // browse
  void clickOption1();
  void clickOption2();
  void setFolderText(const Text& text);  // the user typed in TxtSoftPath
  // The licence box takes no paste: the view asks before pasting.
  bool acceptsPaste(std::string_view control) const { return control != "Text1"; }

  int pageIndex() const { return page_; }
  // The window's controls, by name as the layout gives them: NextCmd, BackCmd, Command3 and
  // Command4 are the buttons, Option1 and Option2 the licence choice, TxtSoftPath the folder box.
  FormLayout layout() const override { return form1WindowLayout(); }
  Text caption() const override { return caption_; }
  FormControlState controlState(const std::string& name) const override { return control(name); }
  void click(const std::string& name) override;
  void changeText(const std::string& name, const Text& text) override;
  void close() override { clickCommand3(); }
  const ControlState& control(std::string_view name) const;
  bool ended() const override { return ended_; }
  int exitStatus() const { return exitStatus_; }
  bool cancelFlag() const { return cancel_; }
  const Text& installFolder() const { return installFolder_; }
  long neededMegabytes() const { return neededMb_; }

  // Called after every change the view should show.
  void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

  // Draws the bar (DrawProgress) in Picture2.
  void drawProgress(double fraction);

 private:
  class CopyView;
  void getDisplayInterface();
  void startInstall();
  void end(int status);
  ControlState& c(std::string_view name);
  void show(std::initializer_list<std::string_view> names, bool visible);
  void changed();

  const PackageInfo& info_;
  const PackageSource& source_;
  Form1Port& port_;
  std::chrono::milliseconds pace_;
  std::map<std::string, ControlState, std::less<>> controls_;
  Text caption_;
  Text defaultFolder_;
  Text installFolder_;
  long neededMb_ = 0;
  int page_ = 0;
  bool cancel_ = false;
  bool ended_ = false;
  bool copying_ = false;
  int exitStatus_ = 0;
  std::function<void()> changed_;
  Text finishWhere_;  // the finish page's lines: where the program went, how to start it
  Text finishKept_;   // and the user's files a reinstall kept
};

// DrawProgress: the percentage centred on a white box, the bar filled with the not-XOR pen so
// that the text under it shows inverted. Colour 0 means blue (hex FF0000).
void drawProgress(PictureBox& box, double fraction, Long colour);

}  // namespace vel::setup
