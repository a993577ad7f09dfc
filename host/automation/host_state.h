// State shared by the host's automation objects (internal to the host library). Every object
// holds the state of its document or application and checks it at the top of every member:
// after Quit every member fails with 462, after a document's Close its objects fail with
// herr::kDisconnected.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/drawing/drawing.h"
#include "host/drawing/geometry.h"
#include "host/drawing/model_index.h"
#include "vel/host.h"
#include "vel/platform/desktop_windows.h"

namespace vel::host {

struct DocState;

struct AppState {
  bool alive = true;
  bool visible = false;
  std::vector<std::shared_ptr<DocState>> documents;
  std::shared_ptr<DocState> active;
  int untitledCount = 0;
  WindowHandle window = 0;
  Text styleSheetPath;
  std::weak_ptr<acad::AcadApplication> self;

  void check() const;
  Text caption() const;
  void refreshCaption();
};

struct SelectionState {
  Text name;
  std::vector<EntityPtr> items;
  bool deleted = false;
  // How many of the document's deletions `items` has been purged of; deletions only ever grow.
  std::size_t deletionsSeen = 0;
};

struct DocState {
  std::weak_ptr<AppState> app;
  bool open = true;
  Drawing drawing;
  Text name;                          // "Drawing1.dwg", "plan.dxf"
  std::string folder;                 // UTF-8, empty when never saved
  std::map<Text, Variant> variables;  // by upper-case name
  std::vector<std::shared_ptr<SelectionState>> selectionSets;
  std::shared_ptr<SelectionState> pickfirst = std::make_shared<SelectionState>();
  std::uint64_t revision = 0;
  ModelIndex model;
  HandleIndex handles;
  std::unordered_set<const Entity*> deleted;  // entities deleted through the host
  Box3 view;                                  // the last zoom window, world coordinates
  // The document's one Plot object keeps these between calls, as the host's does.
  int plotCopies = 1;
  bool plotQuiet = false;
  Long plotSheet = 0;  // said for the next plot to the device only
  // The files plots to a device wrote, in order: they lie where the device or its save dialog
  // put them, which may be far from where the caller plots to.
  std::vector<std::filesystem::path> deviceFiles;
  // Entities that could not be drawn and were left out of plots, told once each (an entity in
  // the windows of several frames is left out of each of their plots), in the order found.
  std::vector<std::string> plotWarnings;
  std::set<std::pair<Handle, Handle>> leftOutOfPlots;  // (entity, its model-space entity)

  void check() const;
  void changed() { ++revision; }
  const ModelIndex& modelIndex();
  std::shared_ptr<AppState> application() const;
};
using DocRef = std::shared_ptr<DocState>;

// ---- helpers ------------------------------------------------------------------------------

[[noreturn]] void fail(Long number, const Text& description);
Text u16(const std::string& utf8);
std::string u8(const Text& text);
Vec3 toVec(const Point3& p);
Point3 toPoint(const Vec3& v);
double radToDeg(double radians);

// ---- object factories ---------------------------------------------------------------------

std::shared_ptr<acad::AcadDocument> makeDocumentObject(const DocRef& doc);
std::shared_ptr<acad::AcadUtility> makeUtility(const DocRef& doc);
std::shared_ptr<acad::AcadBlocks> makeBlocks(const DocRef& doc);
std::shared_ptr<acad::AcadBlock> makeBlockObject(const DocRef& doc, const BlockPtr& block);
std::shared_ptr<acad::AcadSelectionSets> makeSelectionSets(const DocRef& doc);
std::shared_ptr<acad::AcadSelectionSet> makeSelectionSet(const DocRef& doc,
                                                         std::shared_ptr<SelectionState> state);
std::shared_ptr<acad::AcadLayouts> makeLayouts(const DocRef& doc);
std::shared_ptr<acad::AcadLayout> makeLayout(const DocRef& doc, const Text& name);
std::shared_ptr<acad::AcadPlot> makePlot(const DocRef& doc);
acad::EntityRef makeEntityObject(const DocRef& doc, const EntityPtr& entity);

// The document state behind a host document object (null when it is not one of ours).
DocRef documentState(const std::shared_ptr<acad::AcadDocument>& document);
// The entity behind a host entity object of this document (null when it is not one of ours).
EntityPtr entityOf(const acad::EntityRef& entity);

// A drawing already in memory opened as a document of the application, as Documents.Open opens
// what it read from a file. For the host's own tests, whose drawings carry what a file could not
// say as simply (an effective name set directly, blocks without records).
std::shared_ptr<acad::AcadDocument> openDrawing(const std::shared_ptr<acad::AcadApplication>& app,
                                                Drawing drawing, Text name, std::string folder);

// Model-space entity by handle; null when none.
EntityPtr findModelEntity(DocState& doc, Handle handle);

}  // namespace vel::host
