#include "vel/platform/fltk/fltk_file_dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>

#include <filesystem>
#include <system_error>

#include "vel/platform/fltk/fltk_fonts.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/text.h"

namespace vel {
namespace {

// The chooser writes the patterns after the description itself; a description that already
// ends with them in brackets ("图形文件 (*.dxf)") would show them twice.
Text withoutTrailingPatterns(const Text& description) {
  std::size_t open = description.rfind(u" (");
  if (open == Text::npos || description.empty() || description.back() != u')') return description;
  return description.substr(0, open);
}

std::string patternsOf(const std::vector<Text>& patterns) {
  std::vector<std::string> converted;
  for (const Text& pattern : patterns) {
    // "*.*" is every file to the system; FLTK would ask for a dot.
    if (pattern == u"*.*") return "*";
    converted.push_back(toUtf8(pattern));
  }
  if (converted.size() == 1) return converted.front();
  std::string joined = "{";
  for (std::size_t i = 0; i < converted.size(); ++i) joined += (i ? "," : "") + converted[i];
  return joined + "}";
}

// The chooser's own texts as the Chinese system words its dialogs.
void useChineseChooserTexts() {
  Fl_File_Chooser::add_favorites_label = "添加到收藏夹";
  Fl_File_Chooser::all_files_label = "所有文件 (*)";
  Fl_File_Chooser::custom_filter_label = "自定义筛选";
  Fl_File_Chooser::existing_file_label = "请选择已有的文件！";
  Fl_File_Chooser::favorites_label = "收藏夹";
  Fl_File_Chooser::filename_label = "文件名：";
  Fl_File_Chooser::filesystems_label = "文件系统";
  Fl_File_Chooser::manage_favorites_label = "管理收藏夹";
  Fl_File_Chooser::new_directory_label = "新文件夹名：";
  Fl_File_Chooser::new_directory_tooltip = "新建文件夹";
  Fl_File_Chooser::preview_label = "预览";
  Fl_File_Chooser::save_label = "保存";
  Fl_File_Chooser::show_label = "显示：";
  Fl_File_Chooser::hidden_label = "显示隐藏文件";
  fl_cancel = "取消";
  fl_ok = "确定";
}

// Once per program: fontconfig is asked only when a dialog is about to show.
void useFontFamilyOnce(const Text& family) {
  static bool done = false;
  if (done || family.empty()) return;
  useFontFamilyEverywhere(family);
  done = true;
}

int chooserType(const FileDialogRequest& request) {
  if (request.kind == FileDialogKind::kSave) return Fl_File_Chooser::CREATE;
  return (request.flags & ofn::kAllowMultiSelect) ? Fl_File_Chooser::MULTI
                                                  : Fl_File_Chooser::SINGLE;
}

// The chooser makes a typed name absolute against the working folder, not against the folder it
// shows; while it is up, the working folder follows the one shown, and is given back after.
class WorkingFolderFollows {
 public:
  explicit WorkingFolderFollows(Fl_File_Chooser& chooser) : chooser_(chooser) {
    std::error_code ec;
    saved_ = std::filesystem::current_path(ec);
    follow(this);
  }
  ~WorkingFolderFollows() {
    Fl::remove_timeout(follow, this);
    std::error_code ec;
    if (!saved_.empty()) std::filesystem::current_path(saved_, ec);
  }

 private:
  static void follow(void* self) {
    auto* me = static_cast<WorkingFolderFollows*>(self);
    if (const char* shown = me->chooser_.directory()) {
      std::error_code ec;
      std::filesystem::current_path(shown, ec);
    }
    Fl::repeat_timeout(0.05, follow, self);
  }
  Fl_File_Chooser& chooser_;
  std::filesystem::path saved_;
};

}  // namespace

std::string fltkFileFilter(const Text& filter) {
  std::string entries;
  for (const FileFilterEntry& entry : parseFileFilter(filter)) {
    if (entry.patterns.empty()) continue;
    if (!entries.empty()) entries += '\t';
    entries += toUtf8(withoutTrailingPatterns(entry.description)) + " (" +
               patternsOf(entry.patterns) + ")";
  }
  return entries;
}

std::optional<std::vector<Text>> FltkFileDialog::choose(const FileDialogRequest& request) {
  useFontFamilyOnce(fontFamily_);
  useChineseChooserTexts();

  std::string title = toUtf8(request.title.empty() ? Text(u"打开") : request.title);
  std::string filter = fltkFileFilter(request.filter);
  std::string folder = request.initialDir.empty() ? "." : toUtf8(request.initialDir);
  std::string preset = toUtf8(trimSpaces(request.file.substr(0, request.file.find(u'\0'))));
  Fl_File_Chooser chooser(folder.c_str(), filter.empty() ? nullptr : filter.c_str(),
                          chooserType(request), title.c_str());
  chooser.preview(0);
  if (!preset.empty()) chooser.value(preset.c_str());
  while (true) {
    {
      WorkingFolderFollows follows(chooser);
      chooser.show();
      while (chooser.shown()) Fl::wait();
    }
    if (chooser.count() == 0) return std::nullopt;  // cancelled
    std::vector<Text> paths;
    for (int i = 1; i <= chooser.count(); ++i)
      paths.push_back(resolveChosenName(fromUtf8(chooser.value(i)), request.initialDir));
    Text refusal = refuseChoice(request, paths);
    if (refusal.empty()) return paths;
    fl_alert("%s", toUtf8(refusal).c_str());
  }
}

Text browseFolderFltk(const Text& prompt) {
  useChineseChooserTexts();
  std::string title = toUtf8(prompt);
  std::error_code ec;
  std::string start = toUtf8(folderBrowserStart());
  if (start.empty() || !std::filesystem::is_directory(start, ec))
    start = std::filesystem::current_path(ec).string();
  if (ec || start.empty()) start = "/";
  const char* picked = fl_dir_chooser(title.c_str(), start.c_str(), 0);
  return picked ? fromUtf8(picked) : Text();
}

Text FltkFolderBrowser::browse(const Text& prompt) {
  useFontFamilyOnce(fontFamily_);
  Text folder = browseFolderFltk(prompt);
  // ".." picked in the list stands for the folder above.
  if (!folder.empty())
    folder = fromUtf8(std::filesystem::path(toUtf8(folder)).lexically_normal().string());
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  if (!folder.empty()) setFolderBrowserStart(folder);
  return folder;
}

}  // namespace vel
