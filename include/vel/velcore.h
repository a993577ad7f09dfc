// The kernel library's exported functions. Texts cross this boundary in the system ANSI code page
// (AnsiText); host references and caller-owned arrays are passed by reference and may be replaced.
// No export lets a failure escape: each applies its own policy, and a failure that goes to the
// caller is readable through VelLastError.
#pragma once

#include <memory>

#include "vel/automation.h"
#include "vel/controls.h"
#include "vel/host.h"
#include "vel/plot_types.h"

#define VEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace vel::core {
using AppRef = std::shared_ptr<acad::AcadApplication>;
using DocRef = std::shared_ptr<acad::AcadDocument>;
using SelectionSetRef = std::shared_ptr<acad::AcadSelectionSet>;
using TextRef = std::shared_ptr<acad::AcadText>;
using LineRef = std::shared_ptr<acad::AcadLine>;
using ListBoxRef = std::shared_ptr<ListBox>;
using EntityRef = std::shared_ptr<acad::AcadEntity>;
using PictureBoxRef = std::shared_ptr<PictureBox>;
}  // namespace vel::core

// --- Last error of this library's exports on the calling thread ---------------------------------
// Returns the number (0 when the last export succeeded) and sets the description.
VEL_EXPORT vel::Long VelLastError(vel::AnsiText& description);

// --- Host attachment and documents --------------------------------------------------------------
VEL_EXPORT vel::VBool GetAcadApp(vel::core::AppRef& app, vel::core::DocRef& doc,
                                 vel::AnsiText& caption);
VEL_EXPORT vel::Integer GetAcadDoc(vel::core::AppRef& app, vel::core::DocRef& doc,
                                   vel::VBool createIfNone);
VEL_EXPORT vel::VBool OpenAcadDoc(vel::core::AppRef& app, vel::core::DocRef& doc,
                                  vel::AnsiText filePath);
VEL_EXPORT vel::AnsiText GetAcadDocFileName(vel::core::DocRef& doc);
VEL_EXPORT void RunDVB(vel::core::AppRef& app, vel::AnsiText projectFile, vel::AnsiText macroName);
VEL_EXPORT void UnloadDVB(vel::core::AppRef& app, vel::AnsiText projectFile);

// --- Interactive input and selection ------------------------------------------------------------
VEL_EXPORT vel::Variant GetPoint(vel::core::DocRef& doc, vel::AnsiText prompt);
VEL_EXPORT vel::Integer GetInteger(vel::core::DocRef& doc, vel::AnsiText prompt);
VEL_EXPORT void CreateSelectionSet(vel::core::DocRef& doc, vel::core::SelectionSetRef& selectionSet,
                                   vel::VBool newSet, vel::Variant& filterTypes,
                                   vel::Variant& filterValues, vel::VBool selectAll);
VEL_EXPORT vel::Long GetBlockNameList(vel::core::DocRef& doc, vel::VArray<vel::AnsiText>& names);
VEL_EXPORT void AddText(vel::core::DocRef& doc, vel::core::TextRef& text, vel::AnsiText textString,
                        vel::Variant insertionPoint, double height, double widthFactor,
                        vel::Long alignment);
VEL_EXPORT void AddLine(vel::core::DocRef& doc, vel::core::LineRef& line, vel::Variant startPoint,
                        vel::Variant endPoint);
VEL_EXPORT vel::VBool GetBlockAttribList(vel::core::DocRef& doc, vel::core::ListBoxRef& sink);

// --- Plot device, style and paper queries -------------------------------------------------------
// The four layout queries work on the active layout and leave on it the device (and paper) they
// set; any failure of the host makes them return false.
VEL_EXPORT vel::VBool GetPlotDevices(vel::core::DocRef& doc, vel::VArray<vel::AnsiText>& devices);
VEL_EXPORT vel::VBool GetPlotStyles(vel::core::DocRef& doc, vel::VArray<vel::AnsiText>& styles);
VEL_EXPORT vel::VBool GetPaperList(vel::core::DocRef& doc, vel::AnsiText deviceName,
                                   vel::VArray<vel::PaperEntry>& papers);
VEL_EXPORT vel::VBool GetPaperSize(vel::core::DocRef& doc, vel::AnsiText deviceName,
                                   vel::AnsiText paperName, double& width, double& height);
// The style table's full path in the host's plot style folder, in Unicode (not converted to the
// ANSI code page). A failure goes to the caller.
VEL_EXPORT vel::Text EditPlotStyles(vel::core::AppRef& app, vel::AnsiText tableName);

// --- Batch plot, progress and cancel ------------------------------------------------------------
// Plots every frame of the application's active drawing (see the README for the routes). True
// when every frame was plotted; false when the drawing could not be reached, a failure ended the
// run, a frame or a merge failed (after a message box naming them) or the user cancelled. Label
// arguments hold Label objects.
VEL_EXPORT vel::VBool BatchPlot(vel::core::AppRef& app, vel::VArray<vel::PlotScheme>& schemes,
                                vel::PlotOptions& options, vel::AnsiText pdfPrinter,
                                vel::core::PictureBoxRef& drawingBar, vel::Variant& drawingLabel,
                                vel::core::PictureBoxRef& batchBar, vel::Variant& batchLabel,
                                vel::Variant& elapsedLabel, vel::Long drawingIndex,
                                vel::Long drawingCount, vel::Variant batchStart);
// Sets the shared cancel flag; only -1 asks a running BatchPlot to stop after its current frame.
VEL_EXPORT void CancelPlot(vel::Integer value);
// Paints done/total into the picture and the estimated remaining time into the label (a Variant
// holding a Label); nothing when total is 0. A failure setting the caption goes to the caller.
VEL_EXPORT void Progress(vel::core::PictureBoxRef& picture, vel::Variant& label, vel::Long done,
                         vel::Long total, vel::Variant start);
// "hh:mm:ss", hours at least two digits.
VEL_EXPORT vel::AnsiText TimeConvert(vel::Long seconds);
// The bar with its percentage; `extremes` null when the caller omits it (then true). Every
// failure inside is ignored.
VEL_EXPORT void DrawProcEx(vel::core::PictureBoxRef& picture, vel::Single fraction,
                           vel::Long colour, const vel::Variant* extremes);

// --- PDF conversion and merging -----------------------------------------------------------------
// Converts a plot file through "PdfDistiller.PdfDistiller.1": -1 when a name is empty or any step
// failed (silently), else the converter's result. Deletes the log and the plot file.
VEL_EXPORT vel::Integer PltToPdf(vel::AnsiText plotFile, vel::AnsiText pdfFile);
// Merges folder/1.pdf .. folder/<count>.pdf into target through "AcroExch.*"; true when saved with
// every member and exactly the pages added (a member that does not open is left out of the saved
// file and makes the answer false). With deleteMembers, removes the members and the folder after
// a save.
VEL_EXPORT vel::VBool AppendPDFs(vel::AnsiText folder, vel::AnsiText target, vel::Long count,
                                 vel::VBool deleteMembers);

// --- Scheme file and list helpers ---------------------------------------------------------------
VEL_EXPORT void ReadXmlFile(vel::VArray<vel::PlotScheme>& schemes, const vel::AnsiText& path);
VEL_EXPORT void SaveXmlFile(vel::VArray<vel::PlotScheme>& schemes, const vel::AnsiText& path);
VEL_EXPORT void AddToList(vel::core::ListBoxRef& list, vel::Variant& selection);
// True when the text is NOT in the list (compared ignoring letter case).
VEL_EXPORT vel::VBool HasItem(vel::core::ListBoxRef& list, const vel::AnsiText& text);

// --- Frame recognition and ordering -------------------------------------------------------------
VEL_EXPORT vel::Integer MatchCase(const vel::AnsiText& name, vel::VArray<vel::AnsiText>& list,
                                  const vel::AnsiText& separator);
VEL_EXPORT vel::Long GetDrawBoxs(vel::core::DocRef& doc, vel::VArray<vel::core::EntityRef>& frames,
                                 vel::VArray<vel::PlotScheme>& schemes, vel::PlotOptions& options);
VEL_EXPORT vel::Integer GetObjBlockList(vel::core::DocRef& doc,
                                        vel::VArray<vel::core::EntityRef>& frames,
                                        const vel::AnsiText& names);
VEL_EXPORT vel::AnsiText GetBlockName(vel::core::DocRef& doc, const vel::AnsiText& names);
VEL_EXPORT void Arrangement(vel::VArray<vel::core::EntityRef>& items, vel::VBool sort,
                            vel::Integer mode, vel::VBool xFlag, vel::VBool yFlag,
                            vel::core::SelectionSetRef& selectionSet, vel::VBool tolerant);
VEL_EXPORT vel::Long Located(const vel::AnsiText& blockName, vel::VArray<vel::PlotScheme>& schemes);
VEL_EXPORT double GetDwgScale(double paperWidth, double paperHeight, vel::Long frameWidth,
                              vel::Long frameHeight, vel::VBool fit);

// --- Drafting tools -----------------------------------------------------------------------------
// Aligns the pre-selection (else a pick) on the point asked: mode one of "左对齐", "水平居中",
// "右对齐", "顶对齐", "垂直居中", "底对齐"; another text is refused with a message and nothing is
// asked or moved.
VEL_EXPORT void AlignEnt(vel::core::DocRef& doc, vel::AnsiText mode, double offsetX, double offsetY,
                         vel::VBool useOffset, vel::VBool singlePoint);
// Spaces the picked single-line texts evenly along axis 1 (x) or 2 (y). With fewer than two
// texts nothing moves and the failure goes to the caller (9 none, 11 one), as does an axis
// other than 1 or 2 (5).
VEL_EXPORT void Average(vel::core::DocRef& doc, vel::Integer axis);
// Renumbers the texts of the pre-selection (else a pick) in the given order from the start
// number asked.
VEL_EXPORT void Sort(vel::core::DocRef& doc, vel::AnsiText fixedText, vel::VBool prefixMode,
                     vel::Integer sortFlag, vel::Integer mode, vel::Integer xFlag,
                     vel::Integer yFlag);
// Fills and restyles the attributes of the picked (or every) attributed block reference from the
// profile through VelAid's InfReadStr, bound at its first call. A library that cannot be loaded,
// or no frame, goes to the caller before anything has changed.
VEL_EXPORT void FrameTidy(vel::core::DocRef& doc, vel::AnsiText profileFile, vel::AnsiText fixed1,
                          vel::AnsiText fixed2, vel::AnsiText fixed3, vel::Integer mode,
                          vel::Integer xFlag, vel::Integer yFlag, vel::VBool wholeDrawing);
// Counts the picked block references by effective name and draws the table upward from the base
// point asked; a failure while drawing is shown and ends the table where it stands.
VEL_EXPORT void GetBlockQuantity(vel::core::DocRef& doc, vel::AnsiText keys, vel::AnsiText widths,
                                 vel::Integer& rowHeight, vel::Single& textHeight,
                                 vel::AnsiText& ruleFlag);
