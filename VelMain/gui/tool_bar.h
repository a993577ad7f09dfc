// The small always-on-top window with the drafting tools and the plot button. Each tool's dialog
// asks the tool's options; the tools act on objects picked in a drawing view, which this program
// does not have yet, so after the options the window says so instead of editing blind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelMain/session.h"

class Fl_Window;

namespace vel::app::gui {

// A tool's options as its dialog collected them, in the words of the tool's command line.
struct ToolRequest {
  std::string tool;                    // align, distribute, number, tidy, count
  std::vector<std::string> arguments;  // e.g. {"左对齐"} or {"x"}
};

// The dialog of one tool; nothing on cancel.
std::optional<ToolRequest> askToolOptions(const std::string& tool);

class ToolBar {
 public:
  ToolBar(Session& session, std::function<void()> plot);
  ~ToolBar();
  void show();
  void hide();

 private:
  void use(const std::string& tool);

  Session& session_;
  std::function<void()> plot_;
  std::unique_ptr<Fl_Window> window_;
  std::vector<std::unique_ptr<std::function<void()>>> actions_;
};

}  // namespace vel::app::gui
