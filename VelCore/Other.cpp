// Scheme file, list helpers, name matching, frame detection, arrangement, frame location and
// drawing scale, progress display.
#include <cmath>
#include <filesystem>

#include "VelCore/failure_policy.h"
#include "VelCore/frame_rules.h"
#include "VelCore/kernel_internal.h"
#include "VelCore/progress_display.h"
#include "VelCore/scheme_document.h"
#include "VelCore/scheme_file.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/clock.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/message_box.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

using namespace vel;
using namespace vel::core;

namespace {

const Text kFrameSet = u"DrawBox";
const Text kAnonymousSet = u"DrawBoxAnonymous";
const Text kLibraryTitle = u"VelCore";

// Failures that the runtime would show in a box of their own: the description, OK, no title.
void showFailure(const Failure& f) {
  messageBox(f.description(), mb::kOkOnly, kLibraryTitle);
}

VArray<AnsiText> ansiList(const std::vector<Text>& texts) {
  std::vector<AnsiText> items;
  items.reserve(texts.size());
  for (const Text& t : texts) items.push_back(toAnsi(t));
  return VArray<AnsiText>(0, std::move(items));
}

// The name looked up through the exported entry point, in boundary form, as the kernel's own
// callers do.
bool namedIn(const Text& name, const std::vector<Text>& names) {
  VArray<AnsiText> list = ansiList(names);
  return MatchCase(toAnsi(name), list, AnsiText()) >= 0;
}

void deleteFrameSet(DocRef& doc) {
  skipOnFailure([&] { objectOf(doc).SelectionSets()->Item(kFrameSet)->Delete(); });
}

SelectionSetRef freshFrameSet(DocRef& doc) {
  deleteFrameSet(doc);
  SelectionSetRef set;
  skipOnFailure([&] { set = objectOf(doc).SelectionSets()->Add(kFrameSet); });
  return set;
}

// The frame block names of every scheme in use, joined with ";" as the schemes write them.
Text collectFrameNames(const VArray<PlotScheme>& schemes) {
  Text collected;
  bool first = true;
  for (Long i = 0; i <= schemes.ubound(); ++i) {
    const PlotScheme& scheme = schemes[i];
    if (scheme.IsUse != kTrue) continue;
    if (!first) collected += u";";
    collected += scheme.BlockName;
    first = false;
  }
  return collected;
}

// A frame inserted from a dynamic block references an anonymous block ("*U12") and keeps the
// frame block's name only as its effective name, which the host's selection filter does not
// see: the anonymous references whose effective name is one of the frame names join the frames
// selected by name. Nothing is added when the host cannot tell.
void addDynamicFrames(DocRef& doc, SelectionSetRef& frames, const std::vector<Text>& names) {
  auto dropAnonymousSet = [&] {
    skipOnFailure([&] { objectOf(doc).SelectionSets()->Item(kAnonymousSet)->Delete(); });
  };
  dropAnonymousSet();
  skipOnFailure([&] {
    SelectionSetRef anonymous = objectOf(doc).SelectionSets()->Add(kAnonymousSet);
    anonymous->Select(5, std::nullopt, std::nullopt, Variant::fromIntegers({0, 2}),
                      Variant::fromTexts({u"INSERT", u"`**"}));
    std::vector<EntityRef> found;
    for (Long i = 0, n = anonymous->Count(); i < n; ++i) {
      EntityRef entity = anonymous->Item(i);
      auto reference = acad::as<acad::AcadBlockReference>(entity);
      Text effective = trimSpaces(reference->EffectiveName());
      if (effective != trimSpaces(reference->Name()) && namedIn(effective, names))
        found.push_back(entity);
    }
    if (!found.empty()) objectOf(frames).AddItems(found);
  });
  dropAnonymousSet();
}

Integer walkModelSpace(DocRef& doc, VArray<EntityRef>& frames, const Text& nameText) {
  if (nameText.empty()) return 0;
  std::vector<Text> names = splitText(nameText, u";");
  Integer count = 0;
  leaveOnFailure([&] {
    auto space = objectOf(doc).ModelSpace();
    for (Long i = 0, n = space->Count(); i < n; ++i) {
      EntityRef entity = space->Item(i);
      if (entity->ObjectName() != u"AcDbBlockReference") continue;
      if (!namedIn(acad::as<acad::AcadBlockReference>(entity)->Name(), names)) continue;
      if (count == INT16_MAX) throw Failure(err::kOverflow);
      ++count;
      frames.redimPreserve(count);
      frames[count] = entity;
    }
  });
  return count;
}

// Orders the frames through the exported entry point. A bad arrangement text orders nothing
// (Arrangement says so to the user); the frames then stand in the order they were found, so that
// the list always holds as many frames as the count says.
void arrangeFrames(VArray<EntityRef>& frames, SelectionSetRef set, const Text& arrangeText,
                   Long count) {
  std::optional<ArrangeSpec> spec = parseArrangeText(arrangeText);
  Integer mode = spec ? spec->mode : 0;
  Arrangement(frames, kTrue, mode, spec ? spec->xFlag : kFalse, spec ? spec->yFlag : kFalse, set,
              kTrue);
  if (mode >= 1 && mode <= 4) return;
  if (set) {
    for (Long i = 1; i <= count; ++i) {
      frames.redimPreserve(i);
      frames[i] = set->Item(i - 1);
    }
  }
}

// A list box that was never set is the caller's error 91, as any call on nothing.
bool hasItem(ListBoxRef& list, const Text& text) {
  ListBox& box = objectOf(list);
  for (Long i = 0, n = box.ListCount(); i < n; ++i)
    if (equalsIgnoreCase(box.List(i), text)) return false;
  return true;
}

}  // namespace

namespace vel::core {

AnsiText StripNumber(const AnsiText& text, VBool fromEnd) {
  return toAnsi(stripNumber(fromAnsi(text), fromEnd));
}

}  // namespace vel::core

VEL_EXPORT void ReadXmlFile(VArray<PlotScheme>& schemes, const AnsiText& path) {
  trapExport([&] {
    std::string bytes;
    try {
      bytes = readWholeFile(pathFromText(fromAnsi(path)));
    } catch (const Failure&) {
      return;  // a missing or unreadable file leaves the list as it was
    }
    std::optional<std::vector<SchemeNode>> nodes = readSchemeNodes(bytes);
    if (!nodes) return;
    // Each accepted scheme resizes the list to end at it, keeping the records below, and is
    // filled over what stood there: a field that does not convert keeps the old value.
    Long count = 0;
    for (const SchemeNode& node : *nodes) {
      schemes.redimPreserve(count);
      fillScheme(schemes[count], node);
      ++count;
    }
  });
}

VEL_EXPORT void SaveXmlFile(VArray<PlotScheme>& schemes, const AnsiText& path) {
  trapExport([&] {
    if (!schemes.isSized() || schemes.empty()) return;
    Text target = fromAnsi(path);
    if (schemes.size() == 1 && schemes.items()[0].ProjectName.empty()) {
      std::error_code ignored;
      std::filesystem::remove(pathFromText(target), ignored);
      return;
    }
    if (target.size() < 4 || foldCase(target.substr(target.size() - 4)) != u".xml")
      target += u".xml";
    const std::filesystem::path file = pathFromText(target);
    // The file is edited rather than written anew, so that what it holds beyond the schemes'
    // fields, and its encoding, stay; one that cannot be read is refused, not replaced.
    std::optional<std::string> bytes;
    try {
      bytes = rewriteSchemeFile(readWholeFile(file), schemes.items());
    } catch (const Failure& f) {
      if (f.number() != err::kFileNotFound) throw;
    }
    writeFileAtomically(file, bytes ? *bytes : formatSchemeFile(schemes.items()));
  });
}

VEL_EXPORT void AddToList(ListBoxRef& list, Variant& selection) {
  trapExport([&] {
    const VariantArray& files = selection.toArray();
    if (!files.isSized()) return;
    Text folder;
    for (Long i = files.lbound(); i <= files.ubound(); ++i) {
      Text element = files[i].toText();
      if (folder.empty()) {
        folder = element;
        if (folder.empty() || folder.back() != u'/') folder += u'/';
      } else {
        Text path = folder + element;
        if (hasItem(list, path)) objectOf(list).AddItem(path);
      }
      doEvents();
    }
  });
}

VEL_EXPORT VBool HasItem(ListBoxRef& list, const AnsiText& text) {
  return trapExport<VBool>(kFalse, [&] { return toVBool(hasItem(list, fromAnsi(text))); });
}

VEL_EXPORT Integer MatchCase(const AnsiText& name, VArray<AnsiText>& list,
                             const AnsiText& separator) {
  return trapExport<Integer>(-1, [&]() -> Integer {
    if (!list.isSized()) return -1;
    try {
      Text sought = fromAnsi(name);
      Text sep = fromAnsi(separator);
      for (Long i = list.lbound(); i <= list.ubound(); ++i) {
        if (matchName(sought, {fromAnsi(list[i])}, sep) == 0) return static_cast<Integer>(i);
      }
      return -1;
    } catch (const Failure& f) {
      showFailure(f);
      return -1;
    }
  });
}

VEL_EXPORT Long GetDrawBoxs(DocRef& doc, VArray<EntityRef>& frames, VArray<PlotScheme>& schemes,
                            PlotOptions& options) {
  return trapExport<Long>(0, [&]() -> Long {
    Long result = schemes.ubound();
    if (result < 0) {
      deleteFrameSet(doc);
      return result;
    }
    SelectionSetRef set = freshFrameSet(doc);
    Text collected = collectFrameNames(schemes);
    result = 0;
    leaveOnFailure([&] {
      std::vector<Text> names = splitText(collected, u";");
      if (!names.empty()) {
        std::vector<Integer> codes{0, -4};
        std::vector<Text> values{u"INSERT", u"<or"};
        for (const Text& name : names) {
          codes.push_back(2);
          values.push_back(trimSpaces(name));
        }
        codes.push_back(-4);
        values.push_back(u"or>");
        // Without a drawing there is no set: the selection fails like any host call.
        objectOf(set).Select(5, std::nullopt, std::nullopt, Variant::fromIntegers(codes),
                             Variant::fromTexts(values));
        std::vector<Text> trimmed(values.begin() + 2, values.end() - 1);
        addDynamicFrames(doc, set, trimmed);
      }
      result = names.empty() ? 0 : objectOf(set).Count();
      if (result < 1) {
        set = nullptr;
        result = walkModelSpace(doc, frames, collected);
      }
      if (result > 0) arrangeFrames(frames, set, fromAnsi(options.ArrangeText), result);
    });
    deleteFrameSet(doc);
    return result;
  });
}

VEL_EXPORT Integer GetObjBlockList(DocRef& doc, VArray<EntityRef>& frames, const AnsiText& names) {
  return trapExport<Integer>(0, [&] { return walkModelSpace(doc, frames, fromAnsi(names)); });
}

VEL_EXPORT AnsiText GetBlockName(DocRef& doc, const AnsiText& names) {
  return trapExport<AnsiText>({}, [&]() -> AnsiText {
    Text nameText = fromAnsi(names);
    activateWindowByTitle(objectOf(doc).Application()->Caption());
    SelectionSetRef set = freshFrameSet(doc);
    bool selected = skipOnFailure([&] {
      objectOf(set).SelectOnScreen(Variant::fromIntegers({0}), Variant::fromTexts({u"INSERT"}));
    });
    if (!selected) {
      deleteFrameSet(doc);
      return toAnsi(nameText);
    }
    std::vector<Text> known;
    for (const Text& name : splitText(nameText, u";")) known.push_back(trimSpaces(name));
    Long count = 0;
    skipOnFailure([&] { count = objectOf(set).Count(); });
    for (Long i = 0; i < count; ++i) {
      skipOnFailure([&] {
        Text name = trimSpaces(acad::as<acad::AcadBlockReference>(objectOf(set).Item(i))->Name());
        if (namedIn(name, known)) return;
        Text trimmed = trimSpaces(nameText);
        nameText = trimmed.empty() ? name : trimmed + u";" + name;
        known.push_back(name);
      });
    }
    deleteFrameSet(doc);
    return toAnsi(nameText);
  });
}

VEL_EXPORT void Arrangement(VArray<EntityRef>& items, VBool sort, Integer mode, VBool xFlag,
                            VBool yFlag, SelectionSetRef& selectionSet, VBool tolerant) {
  trapExport([&] {
    if (mode < 1 || mode > 4) {
      messageBox(u"参数输入错误！", mb::kOkOnly | mb::kCritical, u"错误：");
      return;
    }
    leaveOnFailure([&] {
      if (selectionSet) {
        for (Long i = 1, n = selectionSet->Count(); i <= n; ++i) {
          items.redimPreserve(i);
          items[i] = selectionSet->Item(i - 1);
        }
      }
      if (sort == 0) return;
      Long n = items.ubound();
      if (n < 2) return;
      // Each box is read once: the entities do not change while they are ordered.
      std::vector<Box> boxes;
      std::vector<std::size_t> order;
      for (Long i = 1; i <= n; ++i) {
        Point3 lo{}, hi{};
        objectOf(items[i]).GetBoundingBox(lo, hi);  // an empty entry ends the ordering
        boxes.push_back({lo[0], lo[1], hi[0], hi[1]});
        order.push_back(boxes.size() - 1);
      }
      arrangeOrder(order, boxes, mode, xFlag, yFlag,
                   tolerant == kTrue ? Grouping::Tolerant : Grouping::Exact);
      std::vector<EntityRef> before(items.items().begin() + (1 - items.lbound()),
                                    items.items().end());
      for (Long i = 1; i <= n; ++i) items[i] = before[order[static_cast<std::size_t>(i - 1)]];
    });
  });
}

VEL_EXPORT Long Located(const AnsiText& blockName, VArray<PlotScheme>& schemes) {
  return trapExport<Long>(-1, [&]() -> Long {
    if (!schemes.isSized()) return -1;
    try {
      Text name = fromAnsi(blockName);
      for (Long i = schemes.lbound(); i <= schemes.ubound(); ++i)
        if (namedIn(name, splitText(schemes[i].BlockName, u";"))) return i;
      return -1;
    } catch (const Failure& f) {
      showFailure(f);
      return -1;
    }
  });
}

VEL_EXPORT double GetDwgScale(double paperWidth, double paperHeight, Long frameWidth,
                              Long frameHeight, VBool fit) {
  return trapExport<double>(
      0.0, [&] { return drawingScale(paperWidth, paperHeight, frameWidth, frameHeight, fit); });
}

// ---- progress display ---------------------------------------------------------------------------

VEL_EXPORT void Progress(PictureBoxRef& picture, Variant& label, Long done, Long total,
                         Variant start) {
  trapExport([&] {
    if (total == 0) return;
    double f = static_cast<double>(done) / total;
    DrawProcEx(picture, static_cast<Single>(std::nearbyint(f * 100) / 100), kBarColour, nullptr);
    Date from{start.toDouble()};
    double elapsed = static_cast<double>(wholeSecondsBetween(from, nowAsDate()));
    double remaining = f <= 0 ? 0 : (1 - f) * elapsed / f;
    Text caption = fromAnsi(TimeConvert(Variant(std::nearbyint(remaining)).toLong()));
    labelIn(label).SetCaption(caption);
  });
}

VEL_EXPORT AnsiText TimeConvert(Long seconds) {
  return trapExport<AnsiText>({}, [&] { return toAnsi(formatElapsed(seconds)); });
}

VEL_EXPORT void DrawProcEx(PictureBoxRef& picture, Single fraction, Long colour,
                           const Variant* extremes) {
  trapExport([&] {
    bool flag = true;
    skipOnFailure([&] {
      if (extremes) flag = extremes->toBool() != kFalse;
    });
    if (picture) paintBar(*picture, fraction, colour, flag);
  });
}
