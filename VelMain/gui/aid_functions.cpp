/*
 * Wraps functions of the VelAid library for the main window. All wrappers share one BoundLibrary,
 * built on the first call to any of them, and each binds its own function by name in a static on
 * its first call. Every dialog call passes a zero owner by pointer.
 */
#include "VelMain/gui/aid_functions.h"

#include "vel/platform/library_binding.h"
#include "vel/velaid.h"

namespace vel::app::gui {
namespace {

BoundLibrary& aid() {
  static BoundLibrary library("VelAid", reinterpret_cast<const void*>(&aidOpenFiles));
  return library;
}

using BrowseFilesFunction = Long(Long*, AnsiText, Long, Variant&);
using BrowseForFolderFunction = AnsiText(Long*, AnsiText&);
using InfWriteStrFunction = AnsiText(AnsiText, AnsiText, AnsiText, AnsiText);

// Long enough for every value the window keeps (a path, a list position).
constexpr Long kProfileValueSize = 4096;
// Passed to OpenFiles so several files can be picked at once.
constexpr Long kMultiSelect = 1;

}  // namespace

Long aidOpenFiles(const AnsiText& title, const AnsiText& folder, const AnsiText& filter,
                  Variant& files) {
  static BoundFunction<aid::OpenFilesFunction> open(aid(), "OpenFiles");
  Long owner = 0;
  return open(&owner, title, folder, filter, kMultiSelect, 0, files);
}

Long aidBrowseFiles(const AnsiText& filter, bool subfolders, Variant& files) {
  static BoundFunction<BrowseFilesFunction> browse(aid(), "BrowseFiles");
  Long owner = 0;
  return browse(&owner, filter, subfolders ? 1 : 0, files);
}

AnsiText aidBrowseForFolder(const AnsiText& prompt) {
  static BoundFunction<BrowseForFolderFunction> browse(aid(), "BrowseForFolder");
  Long owner = 0;
  // Copied because the bound function takes the prompt by non-const reference.
  AnsiText asked = prompt;
  return browse(&owner, asked);
}

AnsiText aidReadProfile(const AnsiText& file, const AnsiText& section, const AnsiText& key) {
  static BoundFunction<aid::InfReadStrFunction> read(aid(), "InfReadStr");
  // Passed by reference as the capacity for the value read.
  Long size = kProfileValueSize;
  return read(file, section, key, size);
}

AnsiText aidWriteProfile(const AnsiText& file, const AnsiText& section, const AnsiText& key,
                         const AnsiText& value) {
  static BoundFunction<InfWriteStrFunction> write(aid(), "InfWriteStr");
  return write(file, section, key, value);
}

}  // namespace vel::app::gui
