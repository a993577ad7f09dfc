// Host attachment, documents, interactive input and selection, and the drafting tools built on
// them.
#include <cmath>
#include <map>
#include <optional>

#include "VelCore/drafting_rules.h"
#include "VelCore/failure_policy.h"
#include "VelCore/frame_rules.h"
#include "VelCore/kernel_internal.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/library_binding.h"
#include "vel/platform/message_box.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velaid.h"
#include "vel/velcore.h"

using namespace vel;
using namespace vel::core;
using vel::acad::AcadApplication;
using vel::acad::AcadBlockReference;

namespace {

const Text kHostClass = u"AutoCAD.Application";
const Text kWorkingSet = u"mccad";
// Without a title of its own a message box carries the library's name, as the runtime does.
const Text kLibraryTitle = u"VelCore";

// Attaches to the running host, or starts one. Only a failure of both is shown to the user.
bool attachHost(AppRef& app) {
  std::optional<Failure> failure = tryStep([&] {
    app = std::dynamic_pointer_cast<AcadApplication>(getObject(kHostClass));
    if (!app) throw Failure(err::kCannotCreateObject);
  });
  if (failure) {
    failure = tryStep([&] {
      app = std::dynamic_pointer_cast<AcadApplication>(createObject(kHostClass));
      if (!app) throw Failure(err::kCannotCreateObject);
    });
  }
  if (failure) {
    app = nullptr;
    messageBox(failure->description(), mb::kOkOnly, kLibraryTitle);
    return false;
  }
  skipOnFailure([&] { objectOf(app).SetVisible(kTrue); });
  return true;
}

Integer reachDocument(AppRef& app, DocRef& doc, bool createIfNone) {
  if (!app) return 0;
  skipOnFailure([&] {
    if (objectOf(app).Documents()->Count() == 0) {
      if (createIfNone) doc = objectOf(app).Documents()->Add();
    } else {
      doc = objectOf(app).ActiveDocument();
    }
  });
  if (!doc) return 0;
  Integer count = 0;
  skipOnFailure([&] { count = static_cast<Integer>(objectOf(app).Documents()->Count()); });
  return count;
}

// Deletes the working selection set if there is one and adds a fresh one of that name.
SelectionSetRef freshWorkingSet(DocRef& doc) {
  skipOnFailure([&] { objectOf(doc).SelectionSets()->Item(kWorkingSet)->Delete(); });
  return objectOf(doc).SelectionSets()->Add(kWorkingSet);
}

// Asks the user to pick one entity until something is picked or the user gives up.
void pickEntity(DocRef& doc, acad::EntityRef& entity) {
  while (true) {
    skipOnFailure([&] { activateWindowByTitle(objectOf(doc).Application()->Caption()); });
    Point3 picked{};
    if (skipOnFailure([&] { objectOf(doc).Utility()->GetEntity(entity, picked, u"请点选对象"); })) {
      skipOnFailure([&] { objectOf(entity).Update(); });
      return;
    }
    int answer =
        messageBox(u"未选中任何图元,是否重新选择？", mb::kYesNo | mb::kInformation, u"提示信息：");
    if (answer != mb::kYes) {
      entity = nullptr;
      return;
    }
  }
}

}  // namespace

VEL_EXPORT Long VelLastError(AnsiText& description) {
  const LastError& last = lastError();
  description = toAnsi(last.description);
  return last.number;
}

VEL_EXPORT VBool GetAcadApp(AppRef& app, DocRef& doc, AnsiText& caption) {
  return trapExport<VBool>(kFalse, [&]() -> VBool {
    bool attachNow = !app;
    while (true) {
      if (attachNow && !attachHost(app)) return kFalse;
      if (!app) return kFalse;
      std::optional<Failure> failure = tryStep([&] { caption = toAnsi(objectOf(app).Caption()); });
      // The host behind a kept reference was closed: attach afresh, as often as it takes.
      if (failure && failure->number() == err::kServerUnavailable) {
        attachNow = true;
        continue;
      }
      break;
    }
    return toVBool(reachDocument(app, doc, true) > 0);
  });
}

VEL_EXPORT Integer GetAcadDoc(AppRef& app, DocRef& doc, VBool createIfNone) {
  return trapExport<Integer>(0, [&] { return reachDocument(app, doc, createIfNone != kFalse); });
}

VEL_EXPORT VBool OpenAcadDoc(AppRef& app, DocRef& doc, AnsiText filePath) {
  return trapExport<VBool>(kFalse, [&] {
    Text path = fromAnsi(filePath);
    doc = nullptr;
    skipOnFailure([&] { doc = objectOf(app).Documents()->Open(path); });
    return toVBool(doc != nullptr);
  });
}

VEL_EXPORT AnsiText GetAcadDocFileName(DocRef& doc) {
  return trapExport<AnsiText>({}, [&] {
    Text name;
    skipOnFailure([&] { name = objectOf(doc).Name(); });
    return toAnsi(name);
  });
}

VEL_EXPORT void RunDVB(AppRef& app, AnsiText projectFile, AnsiText macroName) {
  trapExport([&] {
    Text macro = fromAnsi(projectFile) + u"!" + fromAnsi(macroName);
    leaveOnFailure([&] { objectOf(app).RunMacro(macro); });
  });
}

VEL_EXPORT void UnloadDVB(AppRef& app, AnsiText projectFile) {
  trapExport([&] {
    Text project = fromAnsi(projectFile);
    leaveOnFailure([&] { objectOf(app).UnloadDVB(project); });
  });
}

VEL_EXPORT Variant GetPoint(DocRef& doc, AnsiText prompt) {
  return trapExport<Variant>(Variant(), [&] {
    Text text = fromAnsi(prompt);
    Variant point;
    skipOnFailure(
        [&] { point = Variant::fromPoint(objectOf(doc).Utility()->GetPoint(std::nullopt, text)); });
    return point;
  });
}

VEL_EXPORT Integer GetInteger(DocRef& doc, AnsiText prompt) {
  return trapExport<Integer>(0, [&] {
    Text text = fromAnsi(prompt);
    Integer value = 0;
    skipOnFailure([&] { value = objectOf(doc).Utility()->GetInteger(text); });
    return value;
  });
}

VEL_EXPORT void CreateSelectionSet(DocRef& doc, SelectionSetRef& selectionSet, VBool newSet,
                                   Variant& filterTypes, Variant& filterValues, VBool selectAll) {
  trapExport([&] {
    if (newSet != kFalse) {
      skipOnFailure([&] { selectionSet = freshWorkingSet(doc); });
      if (selectAll != kFalse) {
        skipOnFailure([&] {
          objectOf(selectionSet).Select(5, std::nullopt, std::nullopt, filterTypes, filterValues);
        });
      } else {
        skipOnFailure([&] { objectOf(selectionSet).SelectOnScreen(filterTypes, filterValues); });
      }
      return;
    }
    skipOnFailure([&] { selectionSet = objectOf(doc).PickfirstSelectionSet(); });
    Long count = 0;
    skipOnFailure([&] { count = objectOf(selectionSet).Count(); });
    if (count == 0) {
      skipOnFailure([&] { selectionSet = freshWorkingSet(doc); });
      skipOnFailure([&] { objectOf(selectionSet).SelectOnScreen(Variant(), Variant()); });
    }
  });
}

VEL_EXPORT Long GetBlockNameList(DocRef& doc, VArray<AnsiText>& names) {
  return trapExport<Long>(0, [&] {
    Long stored = 0;
    leaveOnFailure([&] {
      auto blocks = objectOf(doc).Blocks();
      Long count = blocks->Count();
      for (Long i = 0; i < count; ++i) {
        auto block = blocks->Item(i);
        if (block->IsLayout() != kFalse) continue;
        AnsiText name = toAnsi(block->Name());
        names.redimPreserve(stored);
        names[stored] = std::move(name);
        ++stored;
      }
    });
    return stored;
  });
}

VEL_EXPORT void AddText(DocRef& doc, TextRef& text, AnsiText textString, Variant insertionPoint,
                        double height, double widthFactor, Long alignment) {
  trapExport([&] {
    Text content = fromAnsi(textString);
    skipOnFailure([&] {
      text = objectOf(doc).ModelSpace()->AddText(content, insertionPoint.toPoint(), height);
    });
    // After a cancelled point or without a drawing there is no text: each step below is then
    // the failing call the policy passes over, not a dereference of nothing.
    skipOnFailure([&] { objectOf(text).SetScaleFactor(widthFactor); });
    if (alignment != 0) {
      skipOnFailure([&] { objectOf(text).SetAlignment(alignment); });
      skipOnFailure([&] { objectOf(text).SetTextAlignmentPoint(insertionPoint.toPoint()); });
    }
    skipOnFailure([&] { objectOf(text).Update(); });
  });
}

VEL_EXPORT void AddLine(DocRef& doc, LineRef& line, Variant startPoint, Variant endPoint) {
  trapExport([&] {
    skipOnFailure([&] {
      line = objectOf(doc).ModelSpace()->AddLine(startPoint.toPoint(), endPoint.toPoint());
    });
  });
}

VEL_EXPORT VBool GetBlockAttribList(DocRef& doc, ListBoxRef& sink) {
  return trapExport<VBool>(kFalse, [&]() -> VBool {
    skipOnFailure([&] { objectOf(sink).Clear(); });
    while (true) {
      acad::EntityRef entity;
      pickEntity(doc, entity);
      if (!entity) return kFalse;

      std::shared_ptr<AcadBlockReference> reference;
      bool hasAttributes = false;
      skipOnFailure([&] {
        if (entity->ObjectName() != u"AcDbBlockReference") return;
        reference = acad::as<AcadBlockReference>(entity);
        hasAttributes = reference->HasAttributes() != kFalse;
      });
      if (reference && hasAttributes) {
        std::vector<std::shared_ptr<acad::AcadAttributeReference>> attributes;
        skipOnFailure([&] { attributes = reference->GetAttributes(); });
        for (const auto& attribute : attributes)
          skipOnFailure([&] {
            objectOf(sink).AddItem(objectOf(attribute).TagString() + u"：" +
                                   attribute->TextString());
          });
        return kTrue;
      }
      messageBox(reference ? u"不是属性块,请重选！" : u"不是块，请重选！", mb::kOkOnly,
                 u"提示消息");
    }
  });
}

// --- Drafting tools -----------------------------------------------------------------------------

namespace {

const Text kTypeMismatchText = u"类型不匹配";
const Text kFewerThanTwoTexts = u"选择的文字少于两个";
const Text kBeyondTheDrawing = u"溢出：坐标将超出图形的范围（±1e150）";

// The working selection through the exported entry point, as the tools are built on it.
SelectionSetRef selectionFor(DocRef& doc, VBool newSet, const std::vector<Integer>& codes,
                             std::vector<Variant> values, VBool selectAll = kFalse) {
  SelectionSetRef set;
  Variant types = codes.empty() ? Variant() : Variant::fromIntegers(codes);
  Variant filterValues = values.empty() ? Variant() : Variant(VariantArray(0, std::move(values)));
  CreateSelectionSet(doc, set, newSet, types, filterValues, selectAll);
  return set;
}

Long countOf(const SelectionSetRef& set) {
  Long count = 0;
  skipOnFailure([&] { count = objectOf(set).Count(); });
  return count;
}

std::optional<Point3> askPoint(DocRef& doc, const Text& prompt) {
  Variant answer = GetPoint(doc, toAnsi(prompt));
  if (answer.isEmpty()) return std::nullopt;
  return answer.toPoint();
}

// The content of a single-line or multi-line text; other entities have none.
std::optional<Text> textOf(const EntityRef& entity, const Text& objectName) {
  if (objectName == u"AcDbText") return acad::as<acad::AcadText>(entity)->TextString();
  if (objectName == u"AcDbMText") return acad::as<acad::AcadMText>(entity)->TextString();
  return std::nullopt;
}

void setTextOf(const EntityRef& entity, const Text& objectName, const Text& text) {
  if (objectName == u"AcDbMText")
    acad::as<acad::AcadMText>(entity)->SetTextString(text);
  else
    acad::as<acad::AcadText>(entity)->SetTextString(text);
}

}  // namespace

VEL_EXPORT void AlignEnt(DocRef& doc, AnsiText modeText, double offsetX, double offsetY,
                         VBool useOffset, VBool singlePoint) {
  trapExport([&] {
    // A mode the tool does not know would move every entity to a meaningless place: refuse it
    // before anything is asked or moved.
    std::optional<AlignMode> mode = parseAlignMode(fromAnsi(modeText));
    if (!mode) {
      messageBox(u"参数输入错误！", mb::kOkOnly | mb::kCritical, u"错误：");
      return;
    }
    double dx = useOffset != kFalse ? offsetX : 0, dy = useOffset != kFalse ? offsetY : 0;
    SelectionSetRef set = selectionFor(doc, kFalse, {}, {});
    Long count = objectOf(set).Count();
    if (count == 0) return;

    std::optional<Point3> p;
    if (isCentreMode(*mode) && singlePoint == kFalse) {
      p = askPoint(doc, u"请选择第一端点：");
      std::optional<Point3> second = askPoint(doc, u"请选择第二端点：");
      if (p && second) p = midpoint(*p, *second);
    } else {
      p = askPoint(doc, u"请选择对齐点：");
    }
    // Every move is worked out before the first is made, so that a point or an offset that
    // would carry an entity out of the drawing's range refuses the whole alignment.
    std::vector<std::pair<EntityRef, Point3>> moves;
    bool outOfRange = false;
    for (Long i = 0; i < count && p; ++i) {
      // An entity whose box cannot be read is left where it is, never moved by another's box.
      skipOnFailure([&] {
        EntityRef entity = objectOf(set).Item(i);
        Point3 lo{}, hi{};
        objectOf(entity).GetBoundingBox(lo, hi);
        Point3 base = alignBasePoint(*mode, lo, hi, *p, dx, dy);
        if (!moveStaysWithinDrawing(lo, hi, base, *p)) outOfRange = true;
        moves.emplace_back(entity, base);
      });
    }
    if (outOfRange) throw Failure(err::kOverflow, kBeyondTheDrawing);
    for (const auto& [entity, base] : moves) skipOnFailure([&] { entity->Move(base, *p); });
    skipOnFailure([&] { objectOf(set).Clear(); });
  });
}

VEL_EXPORT void Average(DocRef& doc, Integer axis) {
  trapExport([&] {
    if (axis != 1 && axis != 2) throw Failure(err::kInvalidCall);
    SelectionSetRef set = selectionFor(doc, kTrue, {0}, {Variant(u"TEXT")});
    VArray<EntityRef> texts;
    Arrangement(texts, kTrue, axis, kTrue, kFalse, set, kFalse);
    Long n = texts.isSized() ? texts.ubound() : 0;
    // Without a first text there is nothing to space from; with one alone the step divides by
    // zero. Either way nothing has moved, and the user is told what was missing rather than
    // the runtime's words for it.
    if (n < 1) throw Failure(err::kSubscript, kFewerThanTwoTexts);
    if (n < 2) throw Failure(err::kDivisionByZero, kFewerThanTwoTexts);
    std::size_t k = axis == 1 ? 0 : 1;
    double first = acad::as<acad::AcadText>(texts[1])->InsertionPoint()[k];
    double last = acad::as<acad::AcadText>(texts[n])->InsertionPoint()[k];
    for (Long i = 2; i <= n; ++i) {
      auto text = acad::as<acad::AcadText>(texts[i]);
      Point3 displacement{0, 0, 0};
      displacement[k] = distributedCoordinate(first, last, i, n) - text->InsertionPoint()[k];
      text->Move({0, 0, 0}, displacement);
    }
    objectOf(doc).Application()->Update();
  });
}

VEL_EXPORT void Sort(DocRef& doc, AnsiText fixedText, VBool prefixMode, Integer sortFlag,
                     Integer mode, Integer xFlag, Integer yFlag) {
  trapExport([&] {
    Text fixed = fromAnsi(fixedText);
    bool prefix = prefixMode != kFalse;
    SelectionSetRef set = selectionFor(doc, kFalse, {}, {});
    if (countOf(set) == 0) return;

    // Kept in 32 bits: a start of -32768 or a run past 32767 numbers on instead of overflowing.
    long counter = 0;
    std::optional<Failure> asked = tryStep(
        [&] { counter = long{objectOf(doc).Utility()->GetInteger(u"请输入起始序号：")} - 1; });
    if (asked && asked->description() == kTypeMismatchText) return;

    VArray<EntityRef> items;
    Arrangement(items, sortFlag, mode, xFlag, yFlag, set, kFalse);
    Long n = items.isSized() ? items.ubound() : 0;
    for (Long i = 1; i <= n; ++i) {
      Text name;
      if (!skipOnFailure([&] { name = objectOf(items[i]).ObjectName(); })) continue;
      if (name != u"AcDbText" && name != u"AcDbMText") continue;
      ++counter;
      Text piece = fixed;
      if (fixed.empty()) {
        Text current;
        skipOnFailure([&] { current = textOf(items[i], name).value_or(Text()); });
        piece = fromAnsi(StripNumber(toAnsi(trimSpaces(current)), toVBool(prefix)));
      }
      if (std::optional<Text> text = numberedText(piece, counter, prefix))
        skipOnFailure([&] { setTextOf(items[i], name, *text); });
    }
  });
}

namespace {

struct TallyEntry {
  Text name;
  Long count = 0;
};

// The block references counted by the block they come from, in the order the names are first
// met; a name equal to a listed one without regard to case adds to it.
std::vector<TallyEntry> tallyBlocks(const SelectionSetRef& set) {
  std::vector<TallyEntry> tally;
  std::vector<Text> names;
  Long count = countOf(set);
  for (Long i = 0; i < count; ++i) {
    skipOnFailure([&] {
      auto reference = acad::as<AcadBlockReference>(objectOf(set).Item(i));
      Text name;
      std::optional<Failure> effective = tryStep([&] { name = reference->EffectiveName(); });
      if (effective) {
        if (effective->number() != err::kNotSupported) throw *effective;
        name = reference->Name();
      }
      Integer at = matchName(name, names, Text());
      if (at >= 0) {
        ++tally[static_cast<std::size_t>(at)].count;
      } else {
        names.push_back(name);
        tally.push_back({name, 1});
      }
    });
  }
  return tally;
}

// The drawing scale: a whole number above 0; 0 or a cancelled first answer is 1. A negative one
// is refused and asked again; a cancel then ends the tool (nothing to draw at), since asking on
// would never end once the answers have run out. An answer of the wrong type (a word, or a
// number the host refused by its size) is no scale either: the table is not drawn at 1.
std::optional<long> askScale(DocRef& doc) {
  auto ask = [&](long& value) {
    return tryStep([&] { value = objectOf(doc).Utility()->GetInteger(u"请输入绘图比例："); });
  };
  long scale = 0;
  if (std::optional<Failure> failed = ask(scale);
      failed && failed->description() == kTypeMismatchText)
    return std::nullopt;
  while (scale < 0) {
    messageBox(u"输入数值为无效数值，请重新输入比例(一个大于0的整数)！",
               mb::kOkOnly | mb::kCritical);
    if (ask(scale)) return std::nullopt;
  }
  return scale == 0 ? 1 : scale;
}

Variant pointValue(double x, double y) {
  return Variant::fromPoint({x, y, 0});
}

// The table's corners are checked before its first line is drawn: a base point near the end of
// the numbers would otherwise leave a half-drawn table whose copies' centres overflow.
void checkTableWithinDrawing(const std::vector<TallyEntry>& tally, const Text& widthText,
                             Integer rowHeight, const Variant& basePoint, long scale) {
  if (basePoint.isEmpty()) return;  // the drawing fails on it with the host's own words
  double total = 0;
  for (const Text& item : splitText(widthText, u";")) total += std::fabs(leadingNumber(item));
  double rows = static_cast<double>(tally.size()), s = static_cast<double>(scale);
  Point3 b = basePoint.toPoint();
  Point3 far{b[0] + s * total, b[1] + s * std::fabs(static_cast<double>(rowHeight)) * rows, b[2]};
  if (!withinDrawing(b) || !withinDrawing(far)) throw Failure(err::kOverflow, kBeyondTheDrawing);
}

void drawQuantityTable(DocRef& doc, const std::vector<TallyEntry>& tally, const Text& keyText,
                       const Text& widthText, Integer rowHeight, Single textHeight,
                       const Text& ruleFlag, const Variant& basePoint, long scale) {
  std::vector<Text> keys = splitText(keyText, u";");
  std::vector<Text> widthItems = splitText(widthText, u";");
  std::vector<Integer> widths;
  double total = 0;
  for (const Text& item : widthItems) {
    widths.push_back(wholeNumber(item));
    total += widths.back();
  }
  Point3 b = basePoint.toPoint();
  double s = static_cast<double>(scale), h = rowHeight;
  bool rules = ruleFlag == u"ture";
  auto space = objectOf(doc).ModelSpace();
  auto rule = [&](double y) {
    LineRef line;
    AddLine(doc, line, pointValue(b[0], y), pointValue(b[0] + s * total, y));
  };
  if (rules) rule(b[1]);
  long row = 0;
  for (const TallyEntry& entry : tally) {
    if (entry.count <= 0) continue;
    ++row;
    double bottom = b[1] + s * h * static_cast<double>(row - 1);
    if (rules) rule(b[1] + s * h * static_cast<double>(row));
    double left = 0;
    for (std::size_t c = 0; c < keys.size(); ++c) {
      if (c >= widths.size()) throw Failure(err::kSubscript);
      double w = widths[c];
      Point3 centre{b[0] + s * (left + w / 2), b[1] + s * h * (static_cast<double>(row) - 0.5), 0};
      TextRef text;
      if (keys[c] == u"Name") {
        float lift = static_cast<float>(s) * (static_cast<float>(rowHeight) - textHeight) / 2.0f;
        AddText(doc, text, toAnsi(entry.name), pointValue(b[0] + s * (left + 2), bottom + lift),
                s * textHeight, 0.85, 0);
      } else if (keys[c] == u"Quantity") {
        AddText(doc, text, toAnsi(fromUtf8(std::to_string(entry.count))),
                pointValue(centre[0], centre[1]), s * textHeight, 0.85, 4);
      } else if (keys[c] == u"Code") {
        auto copy = space->InsertBlock(centre, entry.name, 1, 1, 1, 0);
        Point3 lo{}, hi{};
        copy->GetBoundingBox(lo, hi);
        Point3 c0{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, lo[2]};
        double height = hi[1] - lo[1];
        if (height != 0) copy->ScaleEntity(c0, s * (h - 3) / height);
        copy->Move(c0, centre);
      }
      left += w;
    }
  }
}

}  // namespace

VEL_EXPORT void GetBlockQuantity(DocRef& doc, AnsiText keys, AnsiText widths, Integer& rowHeight,
                                 Single& textHeight, AnsiText& ruleFlag) {
  trapExport([&] {
    Text keyText = fromAnsi(keys), widthText = fromAnsi(widths), rule = fromAnsi(ruleFlag);
    SelectionSetRef set = selectionFor(doc, kTrue, {0}, {Variant(u"INSERT")});
    std::vector<TallyEntry> tally = tallyBlocks(set);
    if (tally.empty()) return;

    Variant basePoint = GetPoint(doc, toAnsi(u"请输入基点："));
    std::optional<long> scale = askScale(doc);
    if (!scale) return;
    std::optional<Failure> failure = tryStep([&] {
      checkTableWithinDrawing(tally, widthText, rowHeight, basePoint, *scale);
      drawQuantityTable(doc, tally, keyText, widthText, rowHeight, textHeight, rule, basePoint,
                        *scale);
    });
    if (failure) messageBox(failure->description(), mb::kOkOnly, kLibraryTitle);
  });
}

namespace {

// InfReadStr of the auxiliary library, bound by name at its first call: a kernel used without
// the tidy never needs the library.
AnsiText infReadStr(const Text& file, const Text& section, const Text& key) {
  static BoundLibrary aid("VelAid", reinterpret_cast<const void*>(&infReadStr));
  static BoundFunction<aid::InfReadStrFunction> read(aid, "InfReadStr");
  Long size = 255;
  return read(toAnsi(file), toAnsi(section), toAnsi(key), size);
}

// The profile as the tidy reads it: each section and key once, since the profile does not change
// while the frames are tidied and a title block repeats the same tags on every sheet.
class TidyProfile {
 public:
  explicit TidyProfile(Text file) : file_(std::move(file)) {}

  Text value(const Text& section, const Text& key) {
    auto [at, added] = values_.try_emplace(section + u'\n' + key);
    if (added) at->second = fromAnsi(infReadStr(file_, section, key));
    return at->second;
  }

  // A size of the tag's section as a single-precision number, 0 when empty or not a number. A
  // number too large for single precision is the runtime's overflow, as converting it would
  // be: an infinite height saved into a drawing makes a file no reader takes back.
  Single size(const Text& tag, const Text& key) {
    Text given = value(tag, key);
    double number = leadingNumber(given);
    if (!std::isfinite(static_cast<Single>(number)))
      throw Failure(err::kOverflow, errorDescription(err::kOverflow) + u"：配置文件 " + file_ +
                                        u" 中 [" + tag + u"] " + key + u"=" + trimSpaces(given));
    return static_cast<Single>(number);
  }

 private:
  Text file_;
  std::map<Text, Text> values_;
};

std::vector<std::shared_ptr<acad::AcadAttributeReference>> attributesOf(const EntityRef& frame) {
  return acad::as<AcadBlockReference>(frame)->GetAttributes();
}

}  // namespace

VEL_EXPORT void FrameTidy(DocRef& doc, AnsiText profileFile, AnsiText fixed1, AnsiText fixed2,
                          AnsiText fixed3, Integer mode, Integer xFlag, Integer yFlag,
                          VBool wholeDrawing) {
  trapExport([&] {
    Text fixed[3] = {fromAnsi(fixed1), fromAnsi(fixed2), fromAnsi(fixed3)};
    TidyProfile profile(fromAnsi(profileFile));
    SelectionSetRef set =
        selectionFor(doc, kTrue, {0, 66}, {Variant(u"INSERT"), Variant(Integer{1})}, wholeDrawing);
    VArray<EntityRef> frames;
    Arrangement(frames, kTrue, mode, xFlag, yFlag, set, kTrue);
    std::vector<Text> marks = splitText(profile.value(u"Attribute", u"marks"), u";");
    Long n = frames.isSized() ? frames.ubound() : 0;
    // No frame: the first frame of the list is not there, and nothing has been changed.
    if (n < 1) throw Failure(err::kSubscript, u"没有选中带属性的块参照");
    // Every size the walk will set is read before the first change, so that a profile value
    // that cannot be taken refuses the whole tidy rather than leaving it half done.
    for (Long i = 1; i <= n; ++i)
      for (const auto& attribute : attributesOf(frames[i])) {
        Text tag = trimSpaces(objectOf(attribute).TagString());
        profile.size(tag, u"高度");
        profile.size(tag, u"宽度比例");
      }

    // Until the first attribute is restyled a failure reaches the caller; from then on a failing
    // host call is passed over and the walk goes on.
    bool skipping = false;
    auto step = [&](auto&& body) {
      if (skipping)
        skipOnFailure(body);
      else
        body();
    };
    for (Long i = 1; i <= n; ++i) {
      std::vector<std::shared_ptr<acad::AcadAttributeReference>> attributes;
      step([&] { attributes = attributesOf(frames[i]); });
      for (const auto& attribute : attributes) {
        Text tag;
        step([&] { tag = trimSpaces(objectOf(attribute).TagString()); });
        Integer position = matchName(tag, marks, u",");
        if (position >= 0) {
          std::optional<Text> text = markedText(position, fixed[0], fixed[1], fixed[2], i, n);
          if (text) step([&] { attribute->SetTextString(*text); });
        } else {
          Text content = trimSpaces(profile.value(tag, u"内容"));
          if (!content.empty()) step([&] { attribute->SetTextString(content); });
        }
        skipping = true;
        Single height = 0, widthFactor = 0;
        skipOnFailure([&] {
          height = profile.size(tag, u"高度");
          widthFactor = profile.size(tag, u"宽度比例");
        });
        if (height > 0) skipOnFailure([&] { attribute->SetHeight(height); });
        if (widthFactor > 0) skipOnFailure([&] { attribute->SetScaleFactor(widthFactor); });
      }
    }
  });
}
