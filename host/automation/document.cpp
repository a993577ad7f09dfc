// A host document: one drawing, its variables, selection sets, layouts and file.
#include <filesystem>

#include "host/automation/host_state.h"
#include "host/dxf/dxf_writer.h"
#include "vel/platform/ascii.h"
#include "vel/platform/text.h"

namespace vel::host {
namespace {

using namespace acad;

// The host writes DXF only. A DXF file under a DWG name is taken for a DWG by other programs,
// and saving a drawing read from DWG over itself would lose the DWG file.
void refuseDwgName(const std::filesystem::path& target) {
  // Only the extension is compared, ignoring case, so "a.DWG" is refused and "a.dwg.dxf" is not.
  if (ascii::equalsIgnoreCase(target.extension().string(), ".dwg"))
    fail(herr::kInvalidInput, u"图形只保存为 DXF 文件：" + fromUtf8(target.filename().string()) +
                                  u" 是 DWG 文件名，请另存为 .dxf");
}

// System variables the host knows, with their starting values. Names not here are refused, as
// the host refuses a variable it does not have.
std::map<Text, Variant> initialVariables(const DocState& doc) {
  // INSUNITS starts from the header's $INSUNITS; an empty or non-numeric value makes stoi throw,
  // and the catch leaves it at 0. "4abc" gives 4.
  Integer insunits = 0;
  try {
    insunits = static_cast<Integer>(std::stoi(headerValue(doc.drawing, "$INSUNITS")));
  } catch (...) {
  }
  // Only names in this map can be read or set as stored variables; the kind of each starting
  // value, text or number, fixes what SetVariable accepts for it.
  return {{u"ATTDIA", Integer(0)},
          {u"ATTREQ", Integer(1)},
          {u"BACKGROUNDPLOT", Integer(2)},
          {u"CLAYER", Text(u"0")},
          {u"CMDDIA", Integer(1)},
          {u"CMDECHO", Integer(1)},
          {u"FILEDIA", Integer(1)},
          {u"INSUNITS", insunits},
          {u"LTSCALE", 1.0},
          {u"LWDISPLAY", Integer(0)},
          {u"OSMODE", Integer(0)},
          {u"PICKADD", Integer(1)},
          {u"PICKFIRST", Integer(1)},
          {u"PLOTROTMODE", Integer(2)},
          {u"PUBLISHCOLLATE", Integer(1)},
          {u"SDI", Integer(0)},
          {u"TEXTSTYLE", Text(u"Standard")},
          {u"TILEMODE", Integer(1)}};
}

// Expects a name that is already trimmed and upper-cased. GetVariable computes these five on each
// read; they are not in the map.
bool readOnlyVariable(const Text& upper) {
  return upper == u"DWGNAME" || upper == u"DWGPREFIX" || upper == u"ACADVER" ||
         upper == u"EXTMIN" || upper == u"EXTMAX";
}

class DocumentObj : public AcadDocument {
 public:
  explicit DocumentObj(DocRef doc) : doc_(std::move(doc)) {
    // Variables are filled only when the state has none, so values set through one wrapper survive
    // when another wrapper is made for the same document.
    if (doc_->variables.empty()) doc_->variables = initialVariables(*doc_);
  }
  const DocRef& state() const { return doc_; }

  Text ObjectName() override { return check(), u"AcDbDatabase"; }
  Text Handle() override { return check(), u""; }
  Text Name() override { return check(), doc_->name; }
  Text Path() override { return check(), fromUtf8(doc_->folder); }
  Text FullName() override {
    check();
    // A document never saved has no folder, so FullName is just its name.
    if (doc_->folder.empty()) return doc_->name;
    return fromUtf8((std::filesystem::path(doc_->folder) / toUtf8(doc_->name)).string());
  }
  std::shared_ptr<AcadApplication> Application() override {
    check();
    // Returns an empty pointer if the application's self reference has expired.
    return doc_->application()->self.lock();
  }
  std::shared_ptr<AcadUtility> Utility() override { return check(), makeUtility(doc_); }
  std::shared_ptr<AcadSelectionSets> SelectionSets() override {
    return check(), makeSelectionSets(doc_);
  }
  std::shared_ptr<AcadSelectionSet> PickfirstSelectionSet() override {
    check();
    // Entities deleted since they were picked are no longer part of it.
    return makeSelectionSet(doc_, doc_->pickfirst);
  }
  std::shared_ptr<AcadBlocks> Blocks() override { return check(), makeBlocks(doc_); }
  std::shared_ptr<AcadModelSpace> ModelSpace() override {
    check();
    BlockPtr ms = modelSpace(doc_->drawing);
    // Fails with kNotAvailable when the drawing has no model space block.
    if (!ms) fail(herr::kNotAvailable, u"图形没有模型空间");
    return makeBlockObject(doc_, ms);
  }
  std::shared_ptr<AcadLayout> ActiveLayout() override {
    check();
    // Always reports the "Model" layout, whatever TILEMODE holds.
    return makeLayout(doc_, u"Model");
  }
  std::shared_ptr<AcadLayouts> Layouts() override { return check(), makeLayouts(doc_); }
  std::shared_ptr<AcadPlot> Plot() override { return check(), makePlot(doc_); }

  void SetVariable(const Text& name, const Variant& value) override {
    check();
    // Names are trimmed and upper-cased, so " clayer " sets CLAYER.
    Text upper = toUpper(trimSpaces(name));
    // The read-only test comes first, so DWGNAME and the other computed names get this error
    // instead of the unknown-name one.
    if (readOnlyVariable(upper)) fail(herr::kInvalidInput, u"系统变量是只读的：" + name);
    auto it = doc_->variables.find(upper);
    if (it == doc_->variables.end()) fail(herr::kInvalidInput, u"没有这个系统变量：" + name);
    // A text variable takes only text and a numeric one only numbers: CLAYER set to 5 fails, and
    // so does OSMODE set to "0".
    if (it->second.isText() != value.isText() || (!value.isText() && !value.isNumeric()))
      fail(herr::kInvalidInput, u"系统变量的值类型不对：" + name);
    // The value is stored as given. A CLAYER naming no layer is accepted here, and newEntity then
    // keeps the default layer.
    it->second = value;
  }
  Variant GetVariable(const Text& name) override {
    check();
    Text upper = toUpper(trimSpaces(name));
    if (upper == u"DWGNAME") return doc_->name;
    if (upper == u"DWGPREFIX") return Path();
    if (upper == u"ACADVER") return fromUtf8(headerValue(doc_->drawing, "$ACADVER"));
    if (upper == u"EXTMIN" || upper == u"EXTMAX") {
      // Extents come from the model-space index; when it holds no valid box, both EXTMIN and
      // EXTMAX read as the origin.
      const Box3& ext = doc_->modelIndex().extents;
      if (!ext.valid()) return Variant::fromPoint({0, 0, 0});
      return Variant::fromPoint(toPoint(upper == u"EXTMIN" ? ext.min : ext.max));
    }
    auto it = doc_->variables.find(upper);
    if (it == doc_->variables.end()) fail(herr::kInvalidInput, u"没有这个系统变量：" + name);
    return it->second;
  }
  void Regen(Integer which) override {
    check();
    // Nothing changes in the drawing, so the spatial index stays valid.
    if (which != 0 && which != 1) fail(herr::kInvalidInput, u"Regen 的参数只能是 0 或 1");
  }
  void Close(VBool saveChanges) override {
    check();
    // If Save fails, none of the lines below run, so the document stays open and listed.
    if (saveChanges != kFalse) Save();
    doc_->open = false;
    auto app = doc_->application();
    std::erase(app->documents, doc_);
    // If the closed document was active, the last one left in the list becomes active, or none if
    // the list is empty.
    if (app->active == doc_) app->active = app->documents.empty() ? nullptr : app->documents.back();
    app->refreshCaption();
  }
  void Save() override {
    check();
    if (doc_->folder.empty())
      fail(herr::kInvalidInput, u"文档“" + doc_->name + u"”从未保存，需要给出文件名");
    std::filesystem::path file = std::filesystem::path(doc_->folder) / toUtf8(doc_->name);
    // The stored name is checked too, so a document opened from a DWG file cannot be saved over
    // it.
    refuseDwgName(file);
    dxf::writeDxfFile(doc_->drawing, file.string());
  }
  void SaveAs(const Text& path) override {
    check();
    if (path.empty()) fail(herr::kInvalidInput, u"没有给出文件名");
    std::error_code ec;
    // A relative path resolves against the process's current directory.
    auto full = std::filesystem::absolute(std::filesystem::path(toUtf8(path)), ec);
    refuseDwgName(full);
    // The file is written before the name and folder change, so a failed write leaves them as they
    // were.
    dxf::writeDxfFile(doc_->drawing, full.string());
    doc_->name = fromUtf8(full.filename().string());
    doc_->folder = full.parent_path().string();
    // The caption is refreshed only when this document is the active one.
    if (auto app = doc_->application(); app && app->active == doc_) app->refreshCaption();
  }

 private:
  void check() const { doc_->check(); }
  DocRef doc_;
};

}  // namespace

std::shared_ptr<AcadDocument> makeDocumentObject(const DocRef& doc) {
  return std::make_shared<DocumentObj>(doc);
}

DocRef documentState(const std::shared_ptr<AcadDocument>& document) {
  // Returns null for documents that makeDocumentObject did not create.
  auto ours = std::dynamic_pointer_cast<DocumentObj>(document);
  return ours ? ours->state() : nullptr;
}

}  // namespace vel::host
