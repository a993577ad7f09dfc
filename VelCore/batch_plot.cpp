#include "VelCore/batch_plot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "VelCore/conversion_worker.h"
#include "VelCore/failure_policy.h"
#include "VelCore/file_operations.h"
#include "VelCore/kernel_internal.h"
#include "VelCore/output_naming.h"
#include "VelCore/plot_failures.h"
#include "VelCore/progress_display.h"
#include "VelCore/upright_sheets.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/message_box.h"
#include "vel/platform/pending_file.h"
#include "vel/platform/process_start.h"
#include "vel/platform/save_dialog.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

const Text kErrorTitle = u"错误：";

// How long VelSaver may take to end by itself once the printer's dialog it answered has closed.
constexpr std::chrono::milliseconds kSaverEndsWithin{3000};

// An output that would be replaced: deleted when overwriting, else kept as its one ".bak" copy.
// Where that cannot be done the failure names the file, and the caller must not write over it.
void makeRoomFor(const Text& path, VBool overwrite) {
  if (!fileExists(path)) return;
  try {
    if (overwrite != kFalse) {
      deleteFile(path);
      return;
    }
    Text backup = path + u".bak";
    if (fileExists(backup)) deleteFile(backup);
    renameFile(path, backup);
  } catch (const Failure& f) {
    throw Failure(f.number(),
                  u"已有的 " + path + (overwrite != kFalse ? u" 无法删除" : u" 无法留作备份"));
  }
}

// An export the kernel calls through its entry point: what it reports to its caller becomes a
// failure here, to take whichever path is armed.
template <class R>
R raiseReported(R result) {
  if (lastError().number != 0) throw Failure(lastError().number, lastError().description);
  return result;
}

bool contains(const Text& text, const Text& part) {
  return text.find(part) != Text::npos;
}

Text decimal(Long n) {
  return fromUtf8(std::to_string(n));
}

// Why a file the converter or the merger did not make is missing, when it is because the file
// could not be written (a full disk): the failure names the file and the reason.
Text whyNotWritten(const Text& file) {
  std::optional<Failure> failure = takeWriteFailure(pathFromText(file));
  return failure ? u"：" + failure->description() : Text();
}

// The merged PDFs written so far in one batch, which a batch's calls share: a later run of a
// value (mode 2) or a drawing of a name (mode 1) that an earlier drawing of the same batch has
// already written goes onto the end of that PDF instead of replacing it. A batch begins with its
// first drawing (index 0), and is known by its start; a call of another batch starts afresh.
std::vector<Text>& mergedInBatch(const Variant& batchStart, Long drawingIndex) {
  static double start = 0;
  static std::vector<Text> written;
  double thisStart = 0;
  skipOnFailure([&] { thisStart = batchStart.toDouble(); });
  if (drawingIndex == 0 || thisStart != start) {
    start = thisStart;
    written.clear();
  }
  return written;
}

// The temporary folder of one call: a name no other call, earlier or at the same time, has, made
// when first needed and removed with everything in it when the call ends, however it ends. So a
// member a run did not make can never be one that an earlier or another run left there.
class PrivateFolder {
 public:
  explicit PrivateFolder(Long drawingIndex) : drawingIndex_(drawingIndex) {}
  ~PrivateFolder() {
    if (!path_.empty()) removeFolderTree(path_);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Ends in "/"; a failure when it cannot be made.
  const Text& path() {
    if (path_.empty()) {
      const char* tmp = std::getenv("TMP");
      path_ = makeUniqueFolder(temporaryFolderPattern(
          tmp ? std::optional<Text>(fromAnsi(tmp)) : std::nullopt, drawingIndex_));
    }
    return path_;
  }

 private:
  Long drawingIndex_;
  Text path_;
};

// The PDFs that one merge makes into one file (PDF modes 1 and 2): the frames whose PDF was made,
// numbered in a folder of the group's own without gaps, so that the merge misses none.
struct PdfGroup {
  bool open = false;
  Text baseName;
  Text members;              // the members' folder, ending in "/"; empty until it is made
  Long firstNumber = 1;      // 2 when member 1 is the target as this call wrote it before
  std::vector<Long> frames;  // frames whose PDF is a member, in sheet order

  Long nextNumber() const { return firstNumber + static_cast<Long>(frames.size()); }
};

// A frame's plot file drawn for the converter before the frame before it was done, so that
// the drawing overlaps that frame's conversion; or the failure of that drawing.
struct DrawnAhead {
  Text plotFile;
  std::optional<Failure> failure;
};

// A frame up to its output: what was found out before the frame before it was done.
struct FrameStart {
  enum class Route { PlotFile, Pdf, Device };
  std::optional<Failure> failure;  // the frame's own, told once the frame before is told
  Route route = Route::Device;
  std::optional<DrawnAhead> drawnAhead;
};

// The turn a plot gave a sheet and the turn of its frame, for showing the sheet upright.
struct SheetTurn {
  Long plotRotation = 0;
  double frameRotation = 0;
};

// A frame whose PDF the converter is making while the next frame is set up and drawn.
struct PendingPdf {
  Long frame = 0;
  Text outputPath;
  std::future<Integer> converted;       // PltToPdf's answer
  std::function<void(bool)> whenKnown;  // told whether the PDF was made
  std::optional<SheetTurn> turn;
};

class BatchRun {
 public:
  explicit BatchRun(BatchPlotCall& call)
      : c_(call),
        temp_(call.drawingIndex),
        written_(mergedInBatch(call.batchStart, call.drawingIndex)) {}
  // However the run ends, no conversion goes on writing into its temporary folder.
  ~BatchRun() {
    if (pending_) pending_->converted.wait();
  }
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  VBool run() {
    cancelFlag() = 0;
    bool reached = skipOnFailure([&] { doc_ = objectOf(c_.app).ActiveDocument(); });
    reached = skipOnFailure([&] { objectOf(c_.app).ZoomExtents(); }) && reached;
    reached = skipOnFailure([&] { layout_ = objectOf(doc_).Layouts()->Item(u"Model"); }) && reached;
    reached = skipOnFailure([&] { plot_ = objectOf(doc_).Plot(); }) && reached;
    if (!reached) {
      messageBox(u"获取文档失败！", mb::kOkOnly | mb::kCritical, kErrorTitle);
      return kFalse;
    }
    skipOnFailure([&] { objectOf(doc_).SetVariable(u"BACKGROUNDPLOT", Variant(Integer{0})); });
    try {
      return plotFrames();
    } catch (const Failure& f) {
      Text text = f.description();
      if (!failures_.empty()) text += u"\n" + failures_.message(documentName());
      messageBox(text, mb::kOkOnly | mb::kCritical, kErrorTitle);
      clearLastError();
      skipOnFailure([&] { objectOf(doc_).Close(kFalse); });
      return kFalse;
    }
  }

 private:
  // One statement under the armed failure path: the general path lets the failure end the run;
  // from a PDF group start on, failures are passed over until the printer helper is started.
  template <class Step>
  void step(Step&& s) {
    if (ignoring_)
      skipOnFailure(std::forward<Step>(s));
    else
      std::forward<Step>(s)();
  }

  // A step whose failure is the frame's own: the frame is told among the failures and the run
  // goes on with the next frame, whichever failure path is armed for the rest of the run.
  template <class Step>
  bool frameStep(Long i, Step&& s) {
    std::optional<Failure> failure = ownFailure(std::forward<Step>(s));
    if (!failure) return true;
    tellFrame(i, *failure);
    return false;
  }

  // A step whose failure is the frame's own, kept to be told later.
  template <class Step>
  std::optional<Failure> ownFailure(Step&& s) {
    bool wasIgnoring = std::exchange(ignoring_, false);
    std::optional<Failure> failure = tryStep(std::forward<Step>(s));
    ignoring_ = wasIgnoring;
    if (failure) clearLastError();
    return failure;
  }

  void tellFrame(Long i, const Failure& failure) {
    failures_.frame(i, frameName_, failure.description());
  }

  // Tells every frame and merge that failed, in one message; true when none did.
  bool reportFailures() {
    if (failures_.empty()) return true;
    messageBox(failures_.message(documentName()), mb::kOkOnly | mb::kCritical, kErrorTitle);
    return false;
  }

  Text documentName() {
    Text name;
    skipOnFailure([&] { name = objectOf(doc_).Name(); });
    return name;
  }

  VBool plotFrames() {
    Long n = 0;
    step([&] { n = raiseReported(GetDrawBoxs(doc_, frames_, c_.schemes, c_.options)); });
    if (n > 0) {
      drawingStart_ = nowAsDate();
      step([&] {
        Text option = fromAnsi(c_.options.OutputFolder);
        folder_ =
            outputFolder(option, contains(option, u"<FilePath>") ? objectOf(doc_).Path() : Text());
      });
      // A frame is done when its output is: a frame whose PDF is still being made is done
      // while the next frame is plotted, or after the loop.
      for (Long i = 1; i <= n; ++i) {
        if (!plotFrame(i, n)) return cancelled();
        if (!pending_ && !frameDone(i, n)) return cancelled();
      }
      if (settlePending(n) == Settled::Cancelled) return cancelled();
      // Whatever device the last frame had: a group that collected PDFs is merged.
      if (group_.open) closeGroup(false);
      if (c_.drawingBar)
        step([&] {
          Progress(c_.drawingBar, c_.drawingLabel, 0, n, Variant(drawingStart_));
          raiseReported(0);
        });
      doEvents();
    }
    skipOnFailure([&] { objectOf(doc_).SetVariable(u"BACKGROUNDPLOT", Variant(Integer{2})); });
    bool everyFrame = reportFailures();
    step([&] {
      if (objectOf(c_.app).Documents()->Count() >= 1) objectOf(doc_).Close(kFalse);
    });
    return everyFrame ? kTrue : kFalse;
  }

  // After frame i's output the user interface has its turn, and a cancel stops the run there.
  bool frameDone(Long i, Long n) {
    doEvents();
    if (cancelFlag() == kTrue) return false;
    showProgress(i, n);
    doEvents();
    return true;
  }

  // The frames done are merged; a frame drawn ahead but not converted is not one of them.
  VBool cancelled() {
    if (group_.open) closeGroup(true);
    reportFailures();
    return kFalse;
  }

  Integer pdfMode() const { return c_.options.PdfMode; }

  // Frame i up to its output, which is left pending when its PDF is being made. The frame
  // before it is done first, before anything of frame i is told; false when that ended the run.
  bool plotFrame(Long i, Long n) {
    FrameStart start = startFrame(i);
    switch (settlePending(n)) {
      case Settled::Cancelled:
        return false;
      case Settled::OnPrinter:
        // The frame before was set up again for the printer: this one is set up anew.
        start = startFrame(i);
        break;
      case Settled::Done:
        break;
    }
    if (start.failure) {
      tellFrame(i, *start.failure);
      return true;
    }
    switch (start.route) {
      case FrameStart::Route::PlotFile:
        plotFileRoute(i);
        break;
      case FrameStart::Route::Pdf:
        pdfRoute(i, n, start.drawnAhead);
        break;
      case FrameStart::Route::Device:
        frameStep(i, [&] {
          // A device that asks for a file name shows the sheet to whoever answers.
          objectOf(plot_).SetSheetNumber(i);
          objectOf(plot_).PlotToDevice(objectOf(layout_).ConfigName());
        });
        break;
    }
    return true;
  }

  // What of frame i can be done while the frame before it is being converted: its set-up, its
  // route and, for the converter, its plot file. Nothing here is told.
  FrameStart startFrame(Long i) {
    FrameStart start;
    frameName_.clear();
    // A frame that cannot be set up is not plotted: never with what the frame before it left on
    // the layout.
    start.failure = ownFailure([&] { setUpFrame(i); });
    if (start.failure) return start;
    if (c_.options.ToFile == 1) {
      start.route = FrameStart::Route::PlotFile;
      return start;
    }
    bool pdf = false;
    start.failure =
        ownFailure([&] { pdf = contains(objectOf(layout_).ConfigName(), c_.pdfPrinter); });
    if (start.failure || !pdf) return start;
    start.route = FrameStart::Route::Pdf;
    if (converterAnswered_ && !printerFallback_) {
      DrawnAhead drawn;
      drawn.failure = ownFailure([&] {
        drawn.plotFile = temp_.path() + u"frame-" + decimal(i) + u".plt";
        objectOf(plot_).PlotToFile(drawn.plotFile);
      });
      start.drawnAhead = std::move(drawn);
    }
    return start;
  }

  enum class Settled { Done, Cancelled, OnPrinter };

  // Waits for the pending conversion and tells its frame as done, as the serial run would have
  // right after converting it. A converter that gave up (-1) on it sends that frame, set up
  // again, and all later ones to the PDF printer.
  Settled settlePending(Long n) {
    if (!pending_) return Settled::Done;
    PendingPdf job = std::move(*pending_);
    pending_.reset();
    Settled settled = Settled::Done;
    if (job.converted.get() != -1) {
      job.whenKnown(fileExists(job.outputPath + u".pdf"));
    } else {
      printerFallback_ = true;
      settled = Settled::OnPrinter;
      if (frameStep(job.frame, [&] { setUpFrame(job.frame); })) {
        std::optional<DrawnAhead> none;
        bool made = *producePdf(job.frame, job.outputPath, Text(), none, std::nullopt, nullptr);
        job.whenKnown(made);
        if (made && job.turn)
          showSheetUpright(job.outputPath + u".pdf", job.turn->plotRotation,
                           job.turn->frameRotation);
      }
    }
    return frameDone(job.frame, n) ? settled : Settled::Cancelled;
  }

  void setUpFrame(Long i) {
    step([&] { frame_ = acad::as<acad::AcadBlockReference>(frames_[i]); });
    step([&] { frameName_ = objectOf(frame_).Name(); });
    Long k = -1;
    step([&] { k = Located(toAnsi(frameName_), c_.schemes); });
    // A frame inserted from a dynamic block names an anonymous block; its scheme lists the
    // block it was made from, the reference's effective name.
    if (k < 0) {
      step([&] {
        Text effective = objectOf(frame_).EffectiveName();
        if (effective == frameName_) return;
        k = Located(toAnsi(effective), c_.schemes);
        if (k >= 0) frameName_ = effective;
      });
    }
    if (k < 0) throw Failure(err::kSubscript, u"没有哪个打印方案列出这种图框");
    step([&] { scheme_ = c_.schemes[k]; });
    Point3 lo{}, hi{};
    step([&] { objectOf(frame_).GetBoundingBox(lo, hi); });
    double w = hi[0] - lo[0], h = hi[1] - lo[1];
    step([&] { objectOf(c_.app).ZoomWindow(lo, hi); });
    Point3 tlo{}, thi{};
    step([&] {
      tlo = objectOf(doc_).Utility()->TranslateCoordinates(lo, 0, 3, kFalse);
      thi = objectOf(doc_).Utility()->TranslateCoordinates(hi, 0, 3, kFalse);
    });
    double scale = 0;
    step([&] {
      Long fw = Variant(thi[0] - tlo[0]).toLong();
      Long fh = Variant(thi[1] - tlo[1]).toLong();
      scale = raiseReported(
          GetDwgScale(scheme_.PaperWidth, scheme_.PaperHeight, fw, fh, scheme_.IsCovered));
    });
    step([&] { objectOf(layout_).SetWindowToPlot({tlo[0], tlo[1]}, {thi[0], thi[1]}); });
    step([&] { objectOf(layout_).SetPlotType(4); });
    step([&] { objectOf(layout_).SetConfigName(scheme_.PrinterName); });
    step([&] { objectOf(layout_).SetStyleSheet(scheme_.PrintStyle); });
    step([&] { objectOf(layout_).SetCanonicalMediaName(scheme_.PaperCanonicalName); });
    step([&] { objectOf(layout_).SetPaperUnits(1); });
    rotate(w, h);
    step([&] { objectOf(layout_).SetUseStandardScale(kFalse); });
    step([&] {
      if (scale == 0)
        objectOf(layout_).SetStandardScale(0);
      else
        objectOf(layout_).SetCustomScale(1, scale);
    });
    step([&] { objectOf(layout_).SetCenterPlot(kTrue); });
    step([&] { objectOf(layout_).SetPlotWithLineweights(kTrue); });
    step([&] { objectOf(layout_).SetPlotWithPlotStyles(kTrue); });
    step([&] {
      bool single =
          contains(objectOf(layout_).ConfigName(), c_.pdfPrinter) || c_.options.ToFile == 1;
      objectOf(plot_).SetNumberOfCopies(single ? Integer{1} : scheme_.NumberOfCopies);
    });
    step([&] { objectOf(plot_).SetQuietErrorMode(kTrue); });
    step([&] { objectOf(doc_).Regen(0); });
  }

  void rotate(double w, double h) {
    if (c_.options.AutoRotate == 1) {
      bool portrait = h > w;
      bool wide = scheme_.PaperWidth > scheme_.PaperHeight;
      step([&] { objectOf(layout_).SetPlotRotation(portrait == wide ? 1 : 0); });
    }
    if (c_.options.Rotate180 == 1) {
      step([&] {
        Long r = c_.options.AutoRotate == 1 ? objectOf(layout_).PlotRotation() : drawingRotation();
        objectOf(layout_).SetPlotRotation(r > 1 ? r - 2 : r + 2);
      });
    }
  }

  // The rotation the drawing's layout had before this run turned it. The layout keeps the turn
  // of the frame plotted last, so a further 180° taken from it would flip every second sheet back
  // upside down; each frame is turned from the drawing's own rotation instead.
  Long drawingRotation() {
    if (!drawingRotation_) drawingRotation_ = objectOf(layout_).PlotRotation();
    return *drawingRotation_;
  }

  // The drawing's name without its extension, taken when the first frame needs it, whichever
  // frame and route that is.
  const Text& stemOfDrawing() {
    if (!stemKnown_) {
      Text name;
      step([&] { name = objectOf(doc_).Name(); });
      drawingStem_ = drawingStem(name);
      stemKnown_ = true;
    }
    return drawingStem_;
  }

  void plotFileRoute(Long i) {
    Text path = folder_ + stemOfDrawing() + u"-" + threeDigitNumber(i) + u".plt";
    frameStep(i, [&] {
      makeRoomFor(path, c_.options.Overwrite);
      objectOf(plot_).PlotToFile(path);
    });
  }

  // The value that names the run a frame belongs to in PDF mode 2.
  Text runValue() {
    Text tag = nameRuleTag(fromAnsi(c_.options.NameRule));
    Text value;
    step([&] {
      for (const auto& attribute : objectOf(frame_).GetAttributes()) {
        if (attribute->TagString() == tag) {
          value = attribute->TextString();
          break;
        }
      }
    });
    return value.empty() ? stemOfDrawing() : safeFileName(value);
  }

  void pdfRoute(Long i, Long n, std::optional<DrawnAhead>& drawnAhead) {
    if (pdfMode() == 1 || pdfMode() == 2)
      groupedPdf(i, n, drawnAhead);
    else
      pdfOfItsOwn(i, drawnAhead);
  }

  // PDF mode 0: the frame's PDF is the output.
  void pdfOfItsOwn(Long i, std::optional<DrawnAhead>& drawnAhead) {
    Text outputPath = folder_ + stemOfDrawing() + u"-" + threeDigitNumber(i);
    ignoring_ = true;  // from the group start on, failures are passed over
    Text pdf = outputPath + u".pdf";
    // A PDF of an earlier batch is kept as the plot files are; one that cannot be kept is not
    // written over.
    if (!frameStep(i, [&] { makeRoomFor(pdf, c_.options.Overwrite); })) return;
    Text plotFile;
    if (!frameStep(i, [&] { plotFile = temp_.path() + u"frame.plt"; })) return;
    auto whenKnown = [this, i, name = frameName_, pdf](bool made) {
      if (!made) failures_.frame(i, name, u"没有生成 " + pdf + whyNotMade(pdf));
    };
    if (std::optional<bool> made =
            producePdf(i, outputPath, plotFile, drawnAhead, std::nullopt, whenKnown))
      whenKnown(*made);
  }

  // PDF modes 1 and 2: the frame's PDF is the next member of its group.
  void groupedPdf(Long i, Long n, std::optional<DrawnAhead>& drawnAhead) {
    Text value = pdfMode() == 2 ? runValue() : stemOfDrawing();
    ignoring_ = true;  // from the group start on, failures are passed over
    if (group_.open && value != group_.baseName) {
      // A run of another value: the finished run is merged under its own name first.
      closeGroup(false);
      if (c_.drawingBar)
        step([&] {
          Progress(c_.drawingBar, c_.drawingLabel, i - 1, n, Variant(drawingStart_));
          raiseReported(0);
        });
      doEvents();
    }
    if (!group_.open) {
      group_.open = true;
      group_.baseName = value;
      // A later run of a value this call has already written goes onto the end of that PDF:
      // nothing this call wrote is replaced by a later step of it.
      group_.firstNumber = written(targetOf(group_)) ? 2 : 1;
    }
    if (group_.members.empty() &&
        !frameStep(i, [&] { group_.members = makeUniqueFolder(temp_.path() + u"XXXXXX"); }))
      return;
    Text outputPath = group_.members + decimal(group_.nextNumber());
    auto whenKnown = [this, i, name = frameName_, target = targetOf(group_),
                      member = outputPath + u".pdf"](bool made) {
      if (made)
        group_.frames.push_back(i);
      else
        failures_.frame(i, name, u"没有生成 PDF，" + target + u" 里缺这一张" + whyNotMade(member));
    };
    // A merged PDF shows every sheet upright; only here is the turn its plot gave it known.
    std::optional<SheetTurn> turn;
    if (drawnAhead)
      step([&] {
        turn = SheetTurn{objectOf(layout_).PlotRotation(), objectOf(frame_).Rotation()};
      });
    std::optional<bool> made =
        producePdf(i, outputPath, outputPath + u".plt", drawnAhead, turn, whenKnown);
    if (!made) return;  // the converter tells it, and turns the sheet
    whenKnown(*made);
    if (*made)
      step([&] {
        showSheetUpright(outputPath + u".pdf", objectOf(layout_).PlotRotation(),
                         objectOf(frame_).Rotation());
      });
  }

  // Makes output path + ".pdf": true when it is there, false when not, nothing yet when the
  // converter makes it in the background from the plot file drawn ahead; `whenKnown` is told
  // then, when the frame is settled, and the sheet given its `turn`. A frame whose PDF was not
  // made is told by the caller, with the file the user would have looked in.
  std::optional<bool> producePdf(Long i, const Text& outputPath, const Text& plotFile,
                                 std::optional<DrawnAhead>& drawnAhead,
                                 std::optional<SheetTurn> turn,
                                 std::function<void(bool)> whenKnown) {
    Text pdf = outputPath + u".pdf";
    noPrinter_.reset();
    if (!printerFallback_) {
      Text source = plotFile;
      if (drawnAhead) {
        if (drawnAhead->failure) {
          tellFrame(i, *drawnAhead->failure);
          return false;
        }
        source = drawnAhead->plotFile;
      } else if (!frameStep(i, [&] { objectOf(plot_).PlotToFile(plotFile); })) {
        return false;
      }
      std::optional<std::pair<AnsiText, AnsiText>> names;
      step([&] { names.emplace(toAnsi(source), toAnsi(pdf)); });
      if (names && drawnAhead) {
        pending_ = PendingPdf{i, outputPath, convertInBackground(conversion(*names, pdf, turn)),
                              std::move(whenKnown), turn};
        return std::nullopt;
      }
      // The first conversion of a call is waited for: until the converter has answered once,
      // the printer may yet have to take over this very frame.
      Integer r = names ? convertInBackground(conversion(*names, pdf, std::nullopt)).get() : -1;
      if (r == -1)
        printerFallback_ = true;
      else
        converterAnswered_ = true;
    }
    if (printerFallback_) {
      // Only a dialog that can be shown can be answered. Without one the printer would write
      // where nobody looks, or wait for an answer that cannot come: the frame fails, saying why.
      if ((noPrinter_ = saveDialogUnavailable())) return false;
      ignoring_ = false;
      pid_t saver = -1;
      try {
        saver = startProgram(u"VelSaver " + outputPath, window_style::kMinimizedFocus);
      } catch (const Failure& f) {
        // Said bare, "file not found" would seem to be about the drawing or the frame's PDF.
        throw Failure(f.number(), u"转换程序没有生成 " + pdf +
                                      u"，改用 PDF 打印机时无法启动 VelSaver：" + f.description());
      }
      // A helper outliving its frame would answer the next frame's dialog with this frame's
      // name. One that pressed Save ends by itself right after; a plot that failed, was cancelled
      // or timed out leaves its helper waiting, so it is ended at once.
      try {
        objectOf(plot_).SetSheetNumber(i);
        objectOf(plot_).PlotToDevice(objectOf(layout_).ConfigName());
      } catch (...) {
        endProgram(saver, std::chrono::milliseconds(0));
        throw;
      }
      endProgram(saver, kSaverEndsWithin);
    }
    // The converter's 0, or a printer that wrote nothing: either way there is no PDF.
    return fileExists(pdf);
  }

  // PltToPdf of the plot file into the PDF, run on the conversion thread, which also turns the
  // sheet upright when it is made.
  static std::function<Integer()> conversion(std::pair<AnsiText, AnsiText> names, Text pdf,
                                             std::optional<SheetTurn> turn) {
    return [names = std::move(names), pdf = std::move(pdf), turn] {
      Integer r = PltToPdf(names.first, names.second);
      if (turn && r != -1)
        skipOnFailure([&] {
          if (fileExists(pdf)) showSheetUpright(pdf, turn->plotRotation, turn->frameRotation);
        });
      return r;
    };
  }

  // Why the frame just produced could not go to the PDF printer, for its failure line; once.
  Text whyNoPrinter() {
    std::optional<Text> why = std::exchange(noPrinter_, std::nullopt);
    return why ? u"：转换失败，而 PDF 打印机的保存对话框无法显示（" + *why + u"）" : Text();
  }

  // A failed write is the nearer cause; the printer's reason is taken either way so that it never
  // lingers into the next frame.
  Text whyNotMade(const Text& file) {
    Text printer = whyNoPrinter();
    Text write = whyNotWritten(file);
    return write.empty() ? printer : write;
  }

  Text targetOf(const PdfGroup& group) const { return folder_ + group.baseName + u".pdf"; }

  bool written(const Text& target) const {
    return std::find(written_.begin(), written_.end(), target) != written_.end();
  }

  // Merges the group's members into its target; a group none of whose frames made a PDF has
  // nothing to merge (each of its frames is already told).
  void closeGroup(bool onCancel) {
    PdfGroup group = std::exchange(group_, PdfGroup{});
    if (group.frames.empty()) return;
    Text target = targetOf(group);
    // A cancelled group holds only some of its frames: merged over a whole PDF of an earlier
    // batch it would leave a short one under that name and the whole one only as the backup.
    // The earlier one stays; the frames done are told as not merged.
    if (onCancel && group.firstNumber == 1 && fileExists(target)) {
      failures_.merge(group.frames, target, u"已取消，原有的 " + target + u" 保持不变");
      return;
    }
    if (!onCancel && c_.drawingBar) {
      step([&] { paintMergeNotice(*c_.drawingBar); });
      doEvents();
    }
    // The merge saves the target whole or not at all, so the target as this call wrote it
    // earlier survives a merge that fails.
    std::optional<Failure> failure = tryStep([&] {
      if (group.firstNumber == 2)
        copyFile(target, group.members + u"1.pdf");
      else
        makeRoomFor(target, c_.options.Overwrite);
    });
    VBool merged = kFalse;
    if (!failure) {
      failure = tryStep([&] {
        Long count = group.nextNumber() - 1;
        merged = raiseReported(AppendPDFs(toAnsi(group.members), toAnsi(target), count, kTrue));
      });
      // Room was made, so a target there now is this call's.
      if (!written(target) && fileExists(target)) written_.push_back(target);
    }
    clearLastError();
    if (failure || merged != kTrue) {
      Text why = failure ? failure->description() : Text();
      if (std::optional<Failure> unwritten = takeWriteFailure(pathFromText(target)))
        why = unwritten->description();
      failures_.merge(group.frames, target, why);
    }
  }

  void showProgress(Long i, Long n) {
    if (c_.drawingBar)
      step([&] {
        Progress(c_.drawingBar, c_.drawingLabel, i, n, Variant(drawingStart_));
        raiseReported(0);
      });
    if (c_.batchBar) {
      step([&] {
        double r = std::nearbyint(static_cast<double>(i) / n * 100) / 100;
        Long done = Variant((c_.drawingIndex + r) * 100).toLong();
        Progress(c_.batchBar, c_.batchLabel, done, c_.drawingCount * 100, c_.batchStart);
        raiseReported(0);
      });
      step([&] {
        Long elapsed = Variant(static_cast<double>(wholeSecondsBetween(
                                   Date{c_.batchStart.toDouble()}, nowAsDate())))
                           .toLong();
        labelIn(c_.elapsedLabel).SetCaption(fromAnsi(TimeConvert(elapsed)));
      });
    }
  }

  BatchPlotCall& c_;
  DocRef doc_;
  std::shared_ptr<acad::AcadLayout> layout_;
  std::shared_ptr<acad::AcadPlot> plot_;
  VArray<EntityRef> frames_;
  std::shared_ptr<acad::AcadBlockReference> frame_;
  Text frameName_;  // the block name of the frame being plotted, for the failures
  PlotScheme scheme_;
  Date drawingStart_;
  Text folder_;
  Text drawingStem_;
  bool stemKnown_ = false;
  std::optional<Long> drawingRotation_;
  PrivateFolder temp_;
  PdfGroup group_;
  std::vector<Text>& written_;  // the merged PDFs this call and the batch's earlier ones wrote
  PlotFailures failures_;
  bool printerFallback_ = false;
  std::optional<Text> noPrinter_;   // the frame just produced had no printer dialog: why
  bool converterAnswered_ = false;  // a conversion of this call gave an answer other than -1
  bool ignoring_ = false;
  std::optional<PendingPdf> pending_;
};

}  // namespace

VBool runBatchPlot(BatchPlotCall& call) {
  return BatchRun(call).run();
}

}  // namespace vel::core
