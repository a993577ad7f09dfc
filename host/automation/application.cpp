// The host application ("AutoCAD.Application"): one running instance per process, its documents,
// preferences and main window.
#include <filesystem>
#include <mutex>

#include "host/automation/host_state.h"
#include "host/dwg/drawing_file.h"
#include "vel/platform/library_location.h"
#include "vel/platform/object_registry.h"
#include "vel/platform/text.h"
#include "vel/velhost.h"

namespace vel::host {
namespace {

using namespace acad;

constexpr const char16_t* kClassName = u"AutoCAD.Application";

// Style tables ship in a "plotstyles" folder beside the host library; VELORA_PLOTSTYLES overrides.
Text defaultStyleSheetPath() {
  if (const char* env = std::getenv("VELORA_PLOTSTYLES"); env && *env) return fromUtf8(env);
  auto folder = folderOfLibraryContaining(reinterpret_cast<const void*>(&defaultStyleSheetPath));
  return fromUtf8((folder / "plotstyles").string());
}

class FilesObj : public AcadPreferencesFiles {
 public:
  explicit FilesObj(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
  Text PrinterStyleSheetPath() override {
    app_->check();
    return app_->styleSheetPath;
  }
  void SetPrinterStyleSheetPath(const Text& path) override {
    app_->check();
    app_->styleSheetPath = path;
  }

 private:
  std::shared_ptr<AppState> app_;
};

class PreferencesObj : public AcadPreferences {
 public:
  explicit PreferencesObj(std::shared_ptr<AppState> app) : app_(std::move(app)) {}
  std::shared_ptr<AcadPreferencesFiles> Files() override {
    app_->check();
    return std::make_shared<FilesObj>(app_);
  }

 private:
  std::shared_ptr<AppState> app_;
};

DocRef newDocument(const std::shared_ptr<AppState>& app, Drawing drawing, Text name,
                   std::string folder) {
  auto doc = std::make_shared<DocState>();
  doc->app = app;
  doc->drawing = std::move(drawing);
  doc->name = std::move(name);
  doc->folder = std::move(folder);
  if (doc->drawing.layouts.empty()) {
    Layout model;
    model.name = "Model";
    model.blockName = "*Model_Space";
    model.modified = true;
    doc->drawing.layouts.push_back(model);
  }
  app->documents.push_back(doc);
  app->active = doc;
  app->refreshCaption();
  return doc;
}

class DocumentsObj : public AcadDocuments {
 public:
  explicit DocumentsObj(std::shared_ptr<AppState> app) : app_(std::move(app)) {}

  Long Count() override {
    app_->check();
    return static_cast<Long>(app_->documents.size());
  }
  std::shared_ptr<AcadDocument> Item(Long index) override {
    app_->check();
    if (index < 0 || index >= Count()) fail(herr::kInvalidInput, u"文档序号超出范围");
    return makeDocumentObject(app_->documents[index]);
  }
  std::shared_ptr<AcadDocument> Add() override {
    app_->check();
    Text name = u"Drawing" + fromUtf8(std::to_string(++app_->untitledCount)) + u".dwg";
    return makeDocumentObject(newDocument(app_, makeEmptyDrawing(), name, {}));
  }
  std::shared_ptr<AcadDocument> Open(const Text& path) override {
    app_->check();
    std::filesystem::path p(toUtf8(path));
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(p, ec))
      fail(herr::kFileNotFoundHost, u"找不到文件：" + path);
    Drawing drawing = dwg::readDrawingFile(p.string());
    auto full = std::filesystem::absolute(p, ec);
    return open(std::move(drawing), fromUtf8(full.filename().string()),
                full.parent_path().string());
  }

  std::shared_ptr<AcadDocument> open(Drawing drawing, Text name, std::string folder) {
    app_->check();
    return makeDocumentObject(
        newDocument(app_, std::move(drawing), std::move(name), std::move(folder)));
  }

 private:
  std::shared_ptr<AppState> app_;
};

class ApplicationObj : public AcadApplication {
 public:
  explicit ApplicationObj(std::shared_ptr<AppState> app) : app_(std::move(app)) {}

  VBool Visible() override {
    app_->check();
    return toVBool(app_->visible);
  }
  void SetVisible(VBool visible) override {
    app_->check();
    app_->visible = visible != kFalse;
  }
  Text Caption() override {
    app_->check();
    return app_->caption();
  }
  std::shared_ptr<AcadDocuments> Documents() override {
    app_->check();
    return std::make_shared<DocumentsObj>(app_);
  }
  std::shared_ptr<AcadDocument> ActiveDocument() override {
    app_->check();
    if (!app_->active) fail(err::kObjectNotSet, u"没有打开的文档");
    return makeDocumentObject(app_->active);
  }
  void SetActiveDocument(const std::shared_ptr<AcadDocument>& document) override {
    app_->check();
    DocRef doc = documentState(document);
    if (!doc || doc->application() != app_) fail(herr::kInvalidInput, u"不是本程序的文档");
    doc->check();
    app_->active = doc;
    app_->refreshCaption();
  }
  void RunMacro(const Text& macroPath) override {
    app_->check();
    fail(herr::kNotAvailable, u"本宿主没有宏引擎，不能运行宏：" + macroPath);
  }
  void UnloadDVB(const Text& projectFile) override {
    app_->check();
    fail(herr::kNotAvailable, u"本宿主没有宏引擎，不能卸载宏工程：" + projectFile);
  }
  void ZoomExtents() override {
    DocRef doc = activeDoc();
    doc->view = doc->modelIndex().extents;
  }
  void ZoomWindow(const Point3& lowerLeft, const Point3& upperRight) override {
    DocRef doc = activeDoc();
    Box3 view;
    view.add(toVec(lowerLeft));
    view.add(toVec(upperRight));
    doc->view = view;
  }
  void Update() override { app_->check(); }
  std::shared_ptr<AcadPreferences> Preferences() override {
    app_->check();
    return std::make_shared<PreferencesObj>(app_);
  }
  void Quit() override;

 private:
  DocRef activeDoc() {
    app_->check();
    if (!app_->active) fail(herr::kNotAvailable, u"没有打开的文档");
    return app_->active;
  }

  std::shared_ptr<AppState> app_;
};

// The running instance. Held strongly, as a host process keeps running when its clients let go.
std::mutex runningMutex;
std::shared_ptr<ApplicationObj> running;

void ApplicationObj::Quit() {
  app_->check();
  for (auto& doc : app_->documents) doc->open = false;
  app_->documents.clear();
  app_->active.reset();
  app_->alive = false;
  if (app_->window) desktopWindows()->destroy(app_->window);
  app_->window = 0;
  std::shared_ptr<ApplicationObj> self;
  {
    std::lock_guard lock(runningMutex);
    if (running.get() == this) {
      withdrawRunning(kClassName);
      self = std::move(running);  // released after the lock, possibly the last reference
    }
  }
}

ObjectRef runningOrStart() {
  std::lock_guard lock(runningMutex);
  if (!running) {
    auto state = std::make_shared<AppState>();
    state->styleSheetPath = defaultStyleSheetPath();
    running = std::make_shared<ApplicationObj>(state);
    state->self = running;
    state->window = desktopWindows()->createTopLevel(state->caption(), u"VeloraCadMain");
    announceRunning(kClassName, running);
  }
  return running;
}

}  // namespace

void registerAutomationClass() {
  registerClass(kClassName, [] { return runningOrStart(); });
}

std::shared_ptr<AcadDocument> openDrawing(const std::shared_ptr<AcadApplication>& app,
                                          Drawing drawing, Text name, std::string folder) {
  auto documents = std::dynamic_pointer_cast<DocumentsObj>(app->Documents());
  if (!documents) fail(herr::kNotAvailable, u"不是本宿主的应用程序对象");
  return documents->open(std::move(drawing), std::move(name), std::move(folder));
}

}  // namespace vel::host
