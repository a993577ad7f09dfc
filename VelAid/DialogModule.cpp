// The dialog module: the open and save dialog, the folder browser, the file search behind
// BrowseFiles, and the pattern test it uses.
#include <vector>

#include "VelAid/file_search.h"
#include "VelAid/library_title.h"
#include "VelAid/pattern_list.h"
#include "vel/platform/file_dialog.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/trap.h"
#include "vel/velaid.h"

using namespace vel;

namespace {

constexpr Long kSaveMode = 6148;
constexpr Long kMultiSelectMode = 1;
// A buffer of 1024 characters, its last one kept for the terminator.
constexpr std::size_t kFileBufferBlanks = 1023;

FileDialogRequest dialogFor(Long mode) {
  FileDialogRequest request;
  if (mode == kSaveMode) {
    request.kind = FileDialogKind::kSave;
    request.flags = ofn::kFileMustExist | ofn::kPathMustExist | ofn::kHideReadOnly;
  } else {
    request.kind = FileDialogKind::kOpen;
    request.flags = ofn::kExplorer | ofn::kFileMustExist;
    if (mode == kMultiSelectMode) request.flags |= ofn::kAllowMultiSelect;
  }
  return request;
}

// The buffer as the dialog left it, without the blanks around the choice and without its
// terminator: one NUL after a single path, two after a list of names.
Text choiceIn(const Text& buffer) {
  Text choice = trimSpaces(buffer);
  if (choice.empty()) throw Failure(err::kInvalidCall);
  bool listEnd = choice.size() >= 2 && choice.ends_with(Text(2, u'\0'));
  choice.resize(choice.size() - (listEnd ? 2 : 1));
  return choice;
}

}  // namespace

VEL_AID_EXPORT Long OpenFiles(Long* hwndOwner, AnsiText title, AnsiText initialDir, AnsiText filter,
                              Long mode, Long /*instance*/, Variant& files) {
  return trapExport<Long>(-1, [&]() -> Long {
    Long result = -1;
    try {
      FileDialogRequest request = dialogFor(mode);
      request.title = fromAnsi(title);
      request.initialDir = fromAnsi(initialDir);
      request.filter = fromAnsi(filter);
      request.owner = hwndOwner ? *hwndOwner : 0;
      request.file = Text(kFileBufferBlanks, u' ');
      if (!showFileDialog(request)) return -1;

      std::vector<Variant> items;
      for (Text& field : splitText(choiceIn(request.file), Text(1, u'\0')))
        items.emplace_back(std::move(field));
      VariantArray chosen(0, std::move(items));
      result = chosen.ubound();
      if (result == 0) {
        // One file comes as a full path: split into its folder (with the separator) and name.
        Text path = chosen[0].toText();
        std::size_t slash = path.rfind(u'/');
        Text folder = slash == Text::npos ? Text() : path.substr(0, slash + 1);
        Text name = slash == Text::npos ? path : path.substr(slash + 1);
        chosen.redimPreserve(1);
        chosen[1] = Variant(std::move(name));
        chosen[0] = Variant(std::move(folder));
        result = 1;
      }
      files = Variant(std::move(chosen));
      return result;
    } catch (const Failure& f) {
      messageBox(f.description(), mb::kOkOnly, aid::kLibraryTitle);
      return result;
    }
  });
}

VEL_AID_EXPORT AnsiText BrowseForFolder(Long* /*hwndOwner*/, AnsiText& prompt) {
  return trapExport<AnsiText>({}, [&] { return toAnsi(browseForFolder(fromAnsi(prompt))); });
}

VEL_AID_EXPORT Long BrowseFiles(Long* hwndOwner, AnsiText filter, Long recursive, Variant& files) {
  return trapExport<Long>(0, [&]() -> Long {
    Text patterns = fromAnsi(filter);
    AnsiText prompt = toAnsi(u"请选择目录：");
    Text folder = fromAnsi(BrowseForFolder(hwndOwner, prompt));
    if (folder.empty()) return 0;
    Text list = aid::searchFiles(folder, patterns, recursive);
    if (!list.empty() && list.front() == u'\0') list.erase(0, 1);
    // The names stay UTF-16 in the array, as the open-file dialog gives them.
    std::vector<Variant> items;
    for (Text& field : splitText(list, Text(1, u'\0'))) items.emplace_back(std::move(field));
    VariantArray array(0, std::move(items));
    Long highest = array.ubound();
    files = Variant(std::move(array));
    return highest;
  });
}

VEL_AID_EXPORT VBool IsPattern(Text name, VArray<Text>& patterns) {
  return trapExport<VBool>(kFalse, [&] {
    // A list never given a size holds no pattern: nothing matches it.
    if (!patterns.isSized()) return kFalse;
    return aid::matchesAnyPattern(name, patterns.items()) ? kTrue : kFalse;
  });
}
