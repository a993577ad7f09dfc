// The CAD host's object model as the kernel calls it. Members keep the host's own names;
// a property `X` is read with `X()` and written with `SetX(value)`. Every member may fail with a
// vel::Failure: 462 once the application behind the object has been closed, 438 when the object
// does not support the member, the host's own numbers otherwise (see host error numbers below).
//
// Points are world coordinates, arrays of three doubles; Variant::fromPoint/toPoint convert.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "vel/automation.h"

namespace vel::acad {

// Failure numbers of the host's own (automation HRESULTs as signed numbers).
namespace herr {
inline constexpr Long kInvalidInput = -2145320928;   // "无效输入" (bad argument value)
inline constexpr Long kKeyNotFound = -2145386476;    // "关键字未找到" (no item of that name)
inline constexpr Long kDuplicateKey = -2145386475;   // "名称重复" (an item of that name exists)
inline constexpr Long kUserCancelled = -2145320860;  // "用户输入是关键字" / cancelled prompt
inline constexpr Long kNotAvailable = -2145320900;  // "功能不可用" (not available in this host)
inline constexpr Long kNotADrawing = -2145386390;   // "图形文件无效" (file is not a drawing)
inline constexpr Long kFileNotFoundHost = -2145386389;  // "找不到文件"
// A call on an object whose document was closed or whose entity or selection set was deleted.
inline constexpr Long kDisconnected = -2147417848;  // "对象已与其客户端断开连接"
}  // namespace herr

class AcadApplication;
class AcadDocument;
class AcadEntity;
class AcadAttributeReference;

class VEL_API AcadObject : public Object {
 public:
  virtual Text ObjectName() = 0;  // class name, e.g. "AcDbBlockReference"
  virtual Text Handle() = 0;      // hexadecimal handle, upper case
};

class VEL_API AcadEntity : public AcadObject {
 public:
  virtual Text Layer() = 0;
  virtual void SetLayer(const Text& layer) = 0;
  virtual void GetBoundingBox(Point3& minPoint, Point3& maxPoint) = 0;
  virtual void Move(const Point3& from, const Point3& to) = 0;
  virtual void ScaleEntity(const Point3& base, double factor) = 0;
  virtual void Update() = 0;
  virtual void Delete() = 0;
};

class VEL_API AcadLine : public AcadEntity {
 public:
  virtual Point3 StartPoint() = 0;
  virtual Point3 EndPoint() = 0;
};

class VEL_API AcadCircle : public AcadEntity {
 public:
  virtual Point3 Center() = 0;
  virtual double Radius() = 0;
};

class VEL_API AcadArc : public AcadEntity {
 public:
  virtual Point3 Center() = 0;
  virtual double Radius() = 0;
  virtual double StartAngle() = 0;  // radians
  virtual double EndAngle() = 0;
};

class VEL_API AcadLWPolyline : public AcadEntity {
 public:
  virtual std::vector<double> Coordinates() = 0;  // x0, y0, x1, y1, ...
  virtual double GetBulge(Long index) = 0;
  virtual VBool Closed() = 0;
};

// Single-line text. Alignment codes are the host's: 0 left, 1 center, 2 right, 3 aligned,
// 4 middle, 5 fit, 6 top left ... 14 bottom right.
class VEL_API AcadText : public AcadEntity {
 public:
  virtual Text TextString() = 0;
  virtual void SetTextString(const Text& text) = 0;
  virtual Point3 InsertionPoint() = 0;
  virtual void SetInsertionPoint(const Point3& point) = 0;
  virtual double Height() = 0;
  virtual void SetHeight(double height) = 0;
  virtual double ScaleFactor() = 0;  // width factor
  virtual void SetScaleFactor(double factor) = 0;
  virtual Long Alignment() = 0;
  virtual void SetAlignment(Long alignment) = 0;
  virtual Point3 TextAlignmentPoint() = 0;
  virtual void SetTextAlignmentPoint(const Point3& point) = 0;
  virtual double Rotation() = 0;  // radians
  virtual void SetRotation(double radians) = 0;
  virtual Text StyleName() = 0;
};

class VEL_API AcadMText : public AcadEntity {
 public:
  virtual Text TextString() = 0;  // with the inline format codes
  virtual void SetTextString(const Text& text) = 0;
  virtual Point3 InsertionPoint() = 0;
  virtual double Height() = 0;
  virtual double Width() = 0;
  virtual Long AttachmentPoint() = 0;  // 1 top left ... 9 bottom right
};

// An attribute of a block reference ("AcDbAttribute"): a text with a tag.
class VEL_API AcadAttributeReference : public AcadText {
 public:
  virtual Text TagString() = 0;
  virtual void SetTagString(const Text& tag) = 0;
  virtual VBool Invisible() = 0;
};

class VEL_API AcadBlockReference : public AcadEntity {
 public:
  virtual Text Name() = 0;           // the block the reference names (anonymous for dynamic ones)
  virtual Text EffectiveName() = 0;  // the original block of a dynamic block reference
  virtual Point3 InsertionPoint() = 0;
  virtual double XScaleFactor() = 0;
  virtual double YScaleFactor() = 0;
  virtual double ZScaleFactor() = 0;
  virtual double Rotation() = 0;  // radians
  virtual VBool HasAttributes() = 0;
  // In the host's order; an empty list when the reference has none.
  virtual std::vector<std::shared_ptr<AcadAttributeReference>> GetAttributes() = 0;
};

using EntityRef = std::shared_ptr<AcadEntity>;

// Block definitions, model space included. Iteration is by index 0 .. Count()-1.
class VEL_API AcadBlock : public AcadObject {
 public:
  virtual Text Name() = 0;
  virtual VBool IsLayout() = 0;
  virtual VBool IsXRef() = 0;
  virtual Long Count() = 0;
  virtual EntityRef Item(Long index) = 0;
  virtual std::shared_ptr<AcadText> AddText(const Text& text, const Point3& insertionPoint,
                                            double height) = 0;
  virtual std::shared_ptr<AcadLine> AddLine(const Point3& start, const Point3& end) = 0;
  virtual std::shared_ptr<AcadBlockReference> InsertBlock(const Point3& insertionPoint,
                                                          const Text& name, double xScale,
                                                          double yScale, double zScale,
                                                          double rotation) = 0;
};
using AcadModelSpace = AcadBlock;

class VEL_API AcadBlocks : public Object {
 public:
  virtual Long Count() = 0;
  virtual std::shared_ptr<AcadBlock> Item(Long index) = 0;
  virtual std::shared_ptr<AcadBlock> Item(const Text& name) = 0;  // kKeyNotFound when missing
  virtual std::shared_ptr<AcadBlock> Add(const Point3& origin, const Text& name) = 0;
};

// Selection mode 5 selects the whole drawing. Filters are two parallel arrays: Integer group
// codes and their values (an empty Variant for no filter).
class VEL_API AcadSelectionSet : public Object {
 public:
  virtual Text Name() = 0;
  virtual Long Count() = 0;
  virtual EntityRef Item(Long index) = 0;  // in selection order
  virtual void Select(Long mode, const std::optional<Point3>& corner1,
                      const std::optional<Point3>& corner2, const Variant& filterTypes,
                      const Variant& filterValues) = 0;
  virtual void SelectOnScreen(const Variant& filterTypes, const Variant& filterValues) = 0;
  virtual void AddItems(const std::vector<EntityRef>& entities) = 0;
  virtual void Clear() = 0;
  virtual void Delete() = 0;  // removes the set from its collection
};

class VEL_API AcadSelectionSets : public Object {
 public:
  virtual Long Count() = 0;
  virtual std::shared_ptr<AcadSelectionSet> Item(const Text& name) = 0;  // kKeyNotFound
  virtual std::shared_ptr<AcadSelectionSet> Item(Long index) = 0;
  virtual std::shared_ptr<AcadSelectionSet> Add(const Text& name) = 0;  // kDuplicateKey
};

class VEL_API AcadUtility : public Object {
 public:
  // A cancelled prompt fails with kUserCancelled.
  virtual Point3 GetPoint(const std::optional<Point3>& basePoint, const Text& prompt) = 0;
  virtual Integer GetInteger(const Text& prompt) = 0;
  virtual void GetEntity(EntityRef& entity, Point3& pickedPoint, const Text& prompt) = 0;
  // Coordinate systems: 0 world, 1 user, 2 display, 3 paper-space display.
  virtual Point3 TranslateCoordinates(const Point3& point, Integer from, Integer to,
                                      VBool displacement) = 0;
  virtual void Prompt(const Text& message) = 0;
};

// Plot settings of one layout. Paper units: 0 inches, 1 millimetres, 2 pixels. Rotation codes
// 0..3 are 0, 90, 180 and 270 degrees. Plot type 4 is a window.
class VEL_API AcadLayout : public AcadObject {
 public:
  virtual Text Name() = 0;
  virtual void RefreshPlotDeviceInfo() = 0;
  virtual std::vector<Text> GetPlotDeviceNames() = 0;
  virtual std::vector<Text> GetPlotStyleTableNames() = 0;
  virtual Text ConfigName() = 0;
  virtual void SetConfigName(const Text& device) = 0;
  virtual std::vector<Text> GetCanonicalMediaNames() = 0;
  virtual Text GetLocaleMediaName(const Text& canonicalName) = 0;
  virtual Text CanonicalMediaName() = 0;
  virtual void SetCanonicalMediaName(const Text& name) = 0;
  virtual void GetPaperSize(double& width, double& height) = 0;
  virtual void SetWindowToPlot(const std::array<double, 2>& lowerLeft,
                               const std::array<double, 2>& upperRight) = 0;
  virtual void GetWindowToPlot(std::array<double, 2>& lowerLeft,
                               std::array<double, 2>& upperRight) = 0;
  virtual Long PlotType() = 0;
  virtual void SetPlotType(Long type) = 0;
  virtual Text StyleSheet() = 0;
  virtual void SetStyleSheet(const Text& name) = 0;
  virtual Long PaperUnits() = 0;
  virtual void SetPaperUnits(Long units) = 0;
  // 0..3: the drawing turned clockwise on the paper by 0, 90, 180 or 270 degrees.
  virtual Long PlotRotation() = 0;
  virtual void SetPlotRotation(Long rotation) = 0;
  virtual VBool UseStandardScale() = 0;
  virtual void SetUseStandardScale(VBool use) = 0;
  virtual Long StandardScale() = 0;  // 0 is scale to fit
  virtual void SetStandardScale(Long scale) = 0;
  virtual void SetCustomScale(double numerator, double denominator) = 0;
  virtual void GetCustomScale(double& numerator, double& denominator) = 0;
  virtual VBool CenterPlot() = 0;
  virtual void SetCenterPlot(VBool center) = 0;
  virtual VBool PlotWithLineweights() = 0;
  virtual void SetPlotWithLineweights(VBool on) = 0;
  virtual VBool PlotWithPlotStyles() = 0;
  virtual void SetPlotWithPlotStyles(VBool on) = 0;
};

class VEL_API AcadLayouts : public Object {
 public:
  virtual Long Count() = 0;
  virtual std::shared_ptr<AcadLayout> Item(const Text& name) = 0;  // kKeyNotFound
};

class VEL_API AcadPlot : public Object {
 public:
  virtual Integer NumberOfCopies() = 0;
  virtual void SetNumberOfCopies(Integer copies) = 0;
  virtual VBool QuietErrorMode() = 0;
  virtual void SetQuietErrorMode(VBool quiet) = 0;
  virtual VBool PlotToFile(const Text& path) = 0;
  virtual VBool PlotToDevice(const Text& device) = 0;
  // Beyond the automation table: the sheet of the batch the next PlotToDevice is of (1 for the
  // first; 0 says none). A device that asks for a file name carries it in its dialog, so that a
  // helper answering it names the file after the sheet. Good for that one plot only.
  virtual void SetSheetNumber(Long sheet) = 0;
};

class VEL_API AcadDocument : public AcadObject {
 public:
  virtual Text Name() = 0;      // file name without folder
  virtual Text Path() = 0;      // folder, empty for a drawing never saved
  virtual Text FullName() = 0;  // folder and name
  virtual std::shared_ptr<AcadApplication> Application() = 0;
  virtual std::shared_ptr<AcadUtility> Utility() = 0;
  virtual std::shared_ptr<AcadSelectionSets> SelectionSets() = 0;
  virtual std::shared_ptr<AcadSelectionSet> PickfirstSelectionSet() = 0;
  virtual std::shared_ptr<AcadBlocks> Blocks() = 0;
  virtual std::shared_ptr<AcadModelSpace> ModelSpace() = 0;
  virtual std::shared_ptr<AcadLayout> ActiveLayout() = 0;
  virtual std::shared_ptr<AcadLayouts> Layouts() = 0;
  virtual std::shared_ptr<AcadPlot> Plot() = 0;
  virtual void SetVariable(const Text& name, const Variant& value) = 0;
  virtual Variant GetVariable(const Text& name) = 0;
  virtual void Regen(Integer which) = 0;  // 0 active viewport, 1 all
  virtual void Close(VBool saveChanges) = 0;
  // Beyond the automation table, for the main program: write the drawing back.
  virtual void Save() = 0;
  virtual void SaveAs(const Text& path) = 0;
};

class VEL_API AcadDocuments : public Object {
 public:
  virtual Long Count() = 0;
  virtual std::shared_ptr<AcadDocument> Item(Long index) = 0;
  virtual std::shared_ptr<AcadDocument> Add() = 0;
  virtual std::shared_ptr<AcadDocument> Open(const Text& path) = 0;
};

class VEL_API AcadPreferencesFiles : public Object {
 public:
  virtual Text PrinterStyleSheetPath() = 0;
  virtual void SetPrinterStyleSheetPath(const Text& path) = 0;
};

class VEL_API AcadPreferences : public Object {
 public:
  virtual std::shared_ptr<AcadPreferencesFiles> Files() = 0;
};

class VEL_API AcadApplication : public Object {
 public:
  virtual VBool Visible() = 0;
  virtual void SetVisible(VBool visible) = 0;
  virtual Text Caption() = 0;  // the main window's title
  virtual std::shared_ptr<AcadDocuments> Documents() = 0;
  virtual std::shared_ptr<AcadDocument> ActiveDocument() = 0;  // 91-like host failure when none
  virtual void SetActiveDocument(const std::shared_ptr<AcadDocument>& document) = 0;
  virtual void RunMacro(const Text& macroPath) = 0;
  virtual void UnloadDVB(const Text& projectFile) = 0;
  virtual void ZoomExtents() = 0;
  virtual void ZoomWindow(const Point3& lowerLeft, const Point3& upperRight) = 0;
  virtual void Update() = 0;
  virtual std::shared_ptr<AcadPreferences> Preferences() = 0;
  virtual void Quit() = 0;  // closes the host; references kept elsewhere then fail with 462
};

// The member a late-bound call would reach, or 438 "对象不支持该属性或方法" when the object has no
// such member: the kernel's way of asking an entity for a text's or a block reference's members.
template <class T, class From>
std::shared_ptr<T> as(const std::shared_ptr<From>& object) {
  if (!object) throw Failure(err::kObjectNotSet);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) throw Failure(err::kNotSupported);
  return typed;
}

}  // namespace vel::acad
