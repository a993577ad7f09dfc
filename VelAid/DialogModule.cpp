// The dialog module: the folder browser, the file search behind BrowseFiles, and the pattern test
// it uses.
#include <vector>

#include "VelAid/file_search.h"
#include "VelAid/pattern_list.h"
#include "vel/platform/folder_browser.h"
#include "vel/platform/text.h"
#include "vel/trap.h"
#include "vel/velaid.h"

using namespace vel;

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
