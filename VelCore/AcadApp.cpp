// Host attachment, documents, interactive input and selection.
#include <optional>

#include "VelCore/failure_policy.h"
#include "vel/platform/desktop_windows.h"
#include "vel/platform/message_box.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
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
