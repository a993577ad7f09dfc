// Plot files to PDF and PDFs merged into one, through the PDF programs' automation objects.
#include <algorithm>
#include <memory>
#include <string>

#include "VelCore/failure_policy.h"
#include "VelCore/file_operations.h"
#include "vel/pdf_automation.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

using namespace vel;
using namespace vel::core;

namespace {

const Text kDistillerClass = u"PdfDistiller.PdfDistiller.1";
const Text kViewerClass = u"AcroExch.App";
const Text kViewClass = u"AcroExch.AVDoc";
const Text kDocumentClass = u"AcroExch.PDDoc";

constexpr Integer kFullSave = 1;

template <class T>
std::shared_ptr<T> create(const Text& className) {
  return pdf::objectAs<T>(createObject(className));
}

// Letter case as LCase folds it for the characters that can make up ".pdf".
bool endsWithPdf(const Text& name) {
  if (name.size() < 4) return false;
  Text ending = name.substr(name.size() - 4);
  for (char16_t& c : ending)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ending == u".pdf";
}

Text memberName(const Text& folder, Long number) {
  return folder + fromUtf8(std::to_string(number)) + u".pdf";
}

// What the merge of the members into the first one's document came to.
struct Merge {
  // No failure from the first member's opening to the closing of the views; a first member
  // that does not open is no failure, only nothing to merge.
  bool done = false;
  bool saved = false;
  Long before = 0;  // pages of the first member
  Long after = 0;   // pages of the saved document
  Long added = 0;   // pages the further members brought
  Long lost = 0;    // further members that would not open

  // A member left out is a sheet the caller would otherwise never miss.
  bool complete() const { return done && saved && lost == 0 && after - before == added; }
};

// Every page keeps the rotation it comes with, the first member's as the others'. A page's size
// cannot tell whether its sheet was plotted turned (a landscape frame turned onto A4 is as wide as
// a portrait one; one plotted as it lies on landscape A3 is wider), so the batch plot, which knows
// the plot's rotation, gives each member the rotation that shows its sheet upright.
void appendMember(pdf::AcroPDDoc& merged, const pdf::PDDocRef& member, Merge& merge) {
  Long last = std::max<Long>(merged.GetNumPages() - 1, 0);
  merged.InsertPages(last, member, 0, member->GetNumPages(), kFalse);
  merge.added += member->GetNumPages();
  member->Close();
}

Merge mergeMembers(pdf::AcroAVDoc& view, const pdf::PDDocRef& member, const Text& folder,
                   const Text& target, Long count) {
  Merge merge;
  if (view.Open(memberName(folder, 1), target) != kTrue) {
    merge.done = true;
    return merge;
  }
  pdf::PDDocRef merged;
  merge.done = skipOnFailure([&] {
    merged = view.GetPDDoc();
    merge.before = objectOf(merged).GetNumPages();
    for (Long m = 2; m <= count; ++m) {
      if (member->Open(memberName(folder, m)) == kTrue)
        appendMember(*merged, member, merge);
      else
        ++merge.lost;
    }
    merge.after = merged->GetNumPages();
    merge.saved = merged->Save(kFullSave, target) != kFalse;
    merged->Close();
    view.Close(kFalse);
  });
  if (!merge.done) {
    // Whatever is still open is let go unsaved.
    skipOnFailure([&] { objectOf(merged).Close(); });
    skipOnFailure([&] { view.Close(kFalse); });
  }
  return merge;
}

// The members go in order; the first one that cannot be deleted ends the clean-up, leaving it,
// the members after it and the folder.
void deleteMembers(const Text& folder, Long count) {
  leaveOnFailure([&] {
    for (Long m = 1; m <= count; ++m) deleteFile(memberName(folder, m));
    removeFolder(folder);
  });
}

}  // namespace

VEL_EXPORT Integer PltToPdf(AnsiText plotFile, AnsiText pdfFile) {
  return trapExport<Integer>(-1, [&]() -> Integer {
    Text plot = fromAnsi(plotFile), output = fromAnsi(pdfFile);
    if (plot.empty() || output.empty()) return -1;
    Integer result = -1;
    bool done = skipOnFailure([&] {
      if (!endsWithPdf(output)) output += u".pdf";
      {
        auto distiller = create<pdf::PdfDistiller>(kDistillerClass);
        result = distiller->FileToPDF(plot, output, Text());
      }
      // A log the converter could not write (a full disk) is no failure of the conversion: taken
      // as one, the frame would be made again through the PDF printer, away from the folder
      // that has no room, and the PDF's own failure would go untold.
      try {
        deleteFile(output.substr(0, output.size() - 4) + u".log");
      } catch (const Failure& f) {
        if (f.number() != err::kFileNotFound) throw;
      }
      deleteFile(plot);
    });
    return done ? result : Integer{-1};
  });
}

VEL_EXPORT VBool AppendPDFs(AnsiText folderName, AnsiText targetName, Long count,
                            VBool deleteMembersAfter) {
  return trapExport<VBool>(kFalse, [&] {
    Text folder = trimSpaces(fromAnsi(folderName));
    Text target = fromAnsi(targetName);
    if (folder.empty() || folder.back() != u'/') folder += u'/';

    // Without the viewer the caller learns why; every later failure is the merge's own.
    auto viewer = create<pdf::AcroApp>(kViewerClass);
    Merge merge;
    skipOnFailure([&] {
      viewer->Hide();
      auto view = create<pdf::AcroAVDoc>(kViewClass);
      auto member = create<pdf::AcroPDDoc>(kDocumentClass);
      merge = mergeMembers(*view, member, folder, target, count);
    });
    if (merge.done && merge.saved && deleteMembersAfter != kFalse) deleteMembers(folder, count);
    skipOnFailure([&] { viewer->exit(); });
    return toVBool(merge.complete());
  });
}
