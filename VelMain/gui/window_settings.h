// What the main window remembers between sessions, kept in a profile file through the auxiliary
// library's InfReadStr and InfWriteStr, so that the window opens as the user left it. A value the
// file lacks, or one that does not read as its kind, keeps its default.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "VelMain/gui/plot_choices.h"

namespace vel::app::gui {

struct WindowSettings {
  std::string drawingFolder;  // where the open dialog last was (UTF-8)
  PlotChoices choices;
  int width = 1100, height = 720;
  std::vector<std::string> drawings;  // the last drawing list, in order (UTF-8)
};

// $XDG_CONFIG_HOME/velora/velora.ini, or ~/.config/velora/velora.ini.
std::filesystem::path settingsFile();

WindowSettings readSettings(const std::filesystem::path& file);

// Empty when every value was written, else the first reason one was not.
std::string writeSettings(const std::filesystem::path& file, const WindowSettings& settings);

}  // namespace vel::app::gui
