// The PDF automation objects the kernel drives by class name: a converter of plot files to PDF
// ("PdfDistiller.PdfDistiller.1") and a PDF viewer with its documents ("AcroExch.App",
// "AcroExch.AVDoc", "AcroExch.PDDoc") that merges and saves PDFs. Members keep the automation
// names the kernel calls. Any member may fail with a vel::Failure; members whose automation
// result is a boolean answer false for what the object refuses (a file that does not open, a page
// range outside the document) and keep failures for calls the object cannot serve at all.
#pragma once

#include <memory>

#include "vel/automation.h"

namespace vel::pdf {

// Converts a PostScript plot file into a PDF and writes its log beside the PDF (the PDF's name
// with ".log" in place of its extension), whatever the outcome. Returns 1 when the PDF was
// written, 0 when the conversion failed on the plot file (bad PostScript, unreadable file, a PDF
// folder that cannot be written) and -1 when a file name is empty; a failed conversion leaves
// no PDF behind. An empty job-options name means the default settings; otherwise one of
// "Standard", "Smallest File Size", "High Quality Print", "Press Quality" (".joboptions" may
// follow), an unknown name being failure 5.
class VEL_API PdfDistiller : public Object {
 public:
  virtual Integer FileToPDF(const Text& plotFile, const Text& pdfFile, const Text& jobOptions) = 0;
};

// Width and height of a page in whole points.
struct PagePoint {
  Long X = 0;
  Long Y = 0;
};

class VEL_API AcroPDPage : public Object {
 public:
  // The page's media box, as the page is drawn, before its /Rotate is applied: a landscape
  // sheet is wider than high whatever rotation it is shown with. Rounded to whole points, so
  // an A4 sheet (595.276 points) is 595 wide.
  virtual PagePoint GetSize() = 0;
  // Sets the page's rotation (0, 90, 180 or 270 degrees, clockwise, replacing what it had);
  // false for any other angle.
  virtual VBool SetRotate(Integer degrees) = 0;
};

class AcroPDDoc;
using PDDocRef = std::shared_ptr<AcroPDDoc>;
using PDPageRef = std::shared_ptr<AcroPDPage>;

// A PDF document. Open replaces whatever the object held before.
class VEL_API AcroPDDoc : public Object {
 public:
  virtual VBool Open(const Text& path) = 0;
  // -1 when no document is open.
  virtual Long GetNumPages() = 0;
  // Page `index` counted from 0; nothing (nullptr) when there is no such page.
  virtual PDPageRef AcquirePage(Long index) = 0;
  // Copies `count` pages of `source` from page `start` into this document after page `after`
  // (-1 puts them before the first page). Each page keeps its own size and rotation. Bookmarks
  // are not carried over, whatever `bookmarks` says. False when a range is outside a document.
  virtual VBool InsertPages(Long after, const PDDocRef& source, Long start, Long count,
                            VBool bookmarks) = 0;
  // Writes the whole document to `path` (flag 4 also linearizes it). The file is replaced only
  // once the new one is complete, so a failed save leaves the old file as it was.
  virtual VBool Save(Integer flags, const Text& path) = 0;
  virtual VBool Close() = 0;
};

// A document opened in the viewer.
class VEL_API AcroAVDoc : public Object {
 public:
  // `title` is the window title the document is shown under.
  virtual VBool Open(const Text& path, const Text& title) = 0;
  // The document behind the view; failure 91 when the view holds none.
  virtual PDDocRef GetPDDoc() = 0;
  virtual Text GetTitle() = 0;
  // Closes the view. There is no one to ask about unsaved changes: with `noSave` false they are
  // dropped, as answering No does.
  virtual VBool Close(VBool noSave) = 0;
};

// The viewer: one per process, reached again by each creation while it runs. It never shows a
// window, so hiding it always succeeds. `exit` (the automation name; it clashes with nothing in
// a class) closes every view still open and ends the running viewer.
class VEL_API AcroApp : public Object {
 public:
  virtual VBool Hide() = 0;
  virtual VBool exit() = 0;
  // Views currently open.
  virtual Long GetNumAVDocs() = 0;
};

// Reaches a created object through the interface it is driven by: 91 for nothing, 438 when the
// object is of another kind (it lacks the members called), as the automation runtime reports.
template <class T>
std::shared_ptr<T> objectAs(const ObjectRef& object) {
  if (!object) throw Failure(err::kObjectNotSet);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) throw Failure(err::kNotSupported);
  return typed;
}

}  // namespace vel::pdf
