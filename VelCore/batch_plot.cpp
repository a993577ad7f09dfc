#include "VelCore/batch_plot.h"

#include <cmath>
#include <cstdlib>

#include "VelCore/failure_policy.h"
#include "VelCore/file_operations.h"
#include "VelCore/kernel_internal.h"
#include "VelCore/output_naming.h"
#include "VelCore/progress_display.h"
#include "VelCore/upright_sheets.h"
#include "vel/platform/atomic_file.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/message_box.h"
#include "vel/platform/process_start.h"
#include "vel/platform/text.h"

namespace vel::core {
namespace {

const Text kErrorTitle = u"错误：";

// An output that would be replaced: deleted when overwriting, else kept as its one ".bak" copy.
void makeRoomFor(const Text& path, VBool overwrite) {
  if (!fileExists(path)) return;
  if (overwrite != kFalse) {
    deleteFile(path);
    return;
  }
  Text backup = path + u".bak";
  if (fileExists(backup)) deleteFile(backup);
  renameFile(path, backup);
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

class BatchRun {
 public:
  explicit BatchRun(BatchPlotCall& call) : c_(call) {}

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
      messageBox(f.description(), mb::kOkOnly | mb::kCritical, kErrorTitle);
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
      for (Long i = 1; i <= n; ++i) {
        plotFrame(i, n);
        doEvents();
        if (cancelFlag() == kTrue) {
          if (groupCounter_ > 0 && (pdfMode() == 1 || pdfMode() == 2)) closeGroup(true);
          return kFalse;
        }
        showProgress(i, n);
        doEvents();
      }
      step([&] {
        if (contains(objectOf(layout_).ConfigName(), c_.pdfPrinter) && !c_.pdfPrinter.empty() &&
            groupSize_ > 0 && pdfMode() != 0)
          closeGroup(false);
      });
      if (c_.drawingBar)
        step([&] {
          Progress(c_.drawingBar, c_.drawingLabel, 0, n, Variant(drawingStart_));
          raiseReported(0);
        });
      doEvents();
    }
    skipOnFailure([&] { objectOf(doc_).SetVariable(u"BACKGROUNDPLOT", Variant(Integer{2})); });
    step([&] {
      if (objectOf(c_.app).Documents()->Count() >= 1) objectOf(doc_).Close(kFalse);
    });
    return kTrue;
  }

  Integer pdfMode() const { return c_.options.PdfMode; }

  void plotFrame(Long i, Long n) {
    step([&] { frame_ = acad::as<acad::AcadBlockReference>(frames_[i]); });
    Long k = -1;
    step([&] { k = Located(toAnsi(objectOf(frame_).Name()), c_.schemes); });
    // A frame of no scheme indexes the list at -1: out of range, like any other failure.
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

    if (c_.options.ToFile == 1) {
      plotFileRoute(i);
      return;
    }
    bool pdf = false;
    step([&] { pdf = contains(objectOf(layout_).ConfigName(), c_.pdfPrinter); });
    if (pdf)
      pdfRoute(i, n);
    else
      step([&] { objectOf(plot_).PlotToDevice(objectOf(layout_).ConfigName()); });
  }

  void rotate(double w, double h) {
    if (c_.options.AutoRotate == 1) {
      bool portrait = h > w;
      bool wide = scheme_.PaperWidth > scheme_.PaperHeight;
      step([&] { objectOf(layout_).SetPlotRotation(portrait == wide ? 1 : 0); });
    }
    if (c_.options.Rotate180 == 1) {
      step([&] {
        Long r = objectOf(layout_).PlotRotation();
        objectOf(layout_).SetPlotRotation(r > 1 ? r - 2 : r + 2);
      });
    }
  }

  Text stem() {
    Text name;
    step([&] { name = objectOf(doc_).Name(); });
    return drawingStem(name);
  }

  void plotFileRoute(Long i) {
    if (i == 1) baseName_ = stem() + u"-";
    Text path = folder_ + baseName_ + threeDigitNumber(i) + u".plt";
    step([&] { makeRoomFor(path, c_.options.Overwrite); });
    step([&] { objectOf(plot_).PlotToFile(path); });
  }

  Text tempFolder() const {
    const char* tmp = std::getenv("TMP");
    return temporaryFolder(tmp ? std::optional<Text>(fromAnsi(tmp)) : std::nullopt,
                           c_.drawingIndex);
  }

  Text tempPlotFile() const {
    const char* tmp = std::getenv("TMP");
    return temporaryPlotFile(tmp ? std::optional<Text>(fromAnsi(tmp)) : std::nullopt);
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
    return value.empty() ? stem() : safeFileName(value);
  }

  void pdfRoute(Long i, Long n) {
    Text outStem;
    // Naming and grouping of this frame's PDF.
    if (pdfMode() == 1) {
      if (i == 1) {
        baseName_ = stem();
        makeFolder(tempFolder());
      }
      groupCounter_ = static_cast<Integer>(i);
      groupSize_ = groupCounter_;
    } else if (pdfMode() == 2) {
      attributeValue_ = runValue();
      if (i == 1) {
        makeFolder(tempFolder());
        baseName_ = attributeValue_;
      }
      if (attributeValue_ == baseName_ && groupCounter_ > 0) {
        ++groupCounter_;
        groupSize_ = groupCounter_;
      } else {
        groupCounter_ = 1;
      }
    } else {
      if (i == 1) baseName_ = stem();
      groupCounter_ = static_cast<Integer>(i);
      outStem = folder_ + baseName_ + u"-" + threeDigitNumber(i);
    }

    ignoring_ = true;  // from the group start on, failures are passed over
    if (groupCounter_ == 1) {
      if (attributeValue_ == baseName_ || attributeValue_.empty()) {
        groupSize_ = 1;
      } else {
        closeGroup(false);
        baseName_ = attributeValue_;
        if (c_.drawingBar)
          step([&] {
            Progress(c_.drawingBar, c_.drawingLabel, i - 1, n, Variant(drawingStart_));
            raiseReported(0);
          });
        doEvents();
        makeFolder(tempFolder());
        groupSize_ = 1;
      }
    }
    Text outputPath = pdfMode() == 1 || pdfMode() == 2
                          ? tempFolder() + fromUtf8(std::to_string(groupCounter_))
                          : outStem;
    producePdf(outputPath);
    // A merged PDF shows every sheet upright; only here is the turn its plot gave it known.
    if (pdfMode() == 1 || pdfMode() == 2)
      step([&] { showSheetUpright(outputPath + u".pdf", objectOf(layout_).PlotRotation()); });
  }

  void producePdf(const Text& outputPath) {
    if (!printerFallback_) {
      Text plotFile = pdfMode() == 1 || pdfMode() == 2 ? outputPath + u".plt" : tempPlotFile();
      step([&] { objectOf(plot_).PlotToFile(plotFile); });
      Integer r = -1;
      step([&] { r = PltToPdf(toAnsi(plotFile), toAnsi(outputPath + u".pdf")); });
      if (r == -1) printerFallback_ = true;
    }
    if (printerFallback_) {
      ignoring_ = false;
      startProgram(u"VelSaver " + outputPath, window_style::kMinimizedFocus);
      objectOf(plot_).PlotToDevice(objectOf(layout_).ConfigName());
    }
  }

  void closeGroup(bool onCancel) {
    Text target = folder_ + baseName_ + u".pdf";
    if (!onCancel && c_.drawingBar) {
      step([&] { paintMergeNotice(*c_.drawingBar); });
      doEvents();
    }
    step([&] { makeRoomFor(target, c_.options.Overwrite); });
    step([&] {
      raiseReported(AppendPDFs(toAnsi(tempFolder()), toAnsi(target), groupSize_, kTrue));
    });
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
        auto label = std::dynamic_pointer_cast<Label>(c_.elapsedLabel.toObject());
        if (!label) throw Failure(err::kNotSupported);
        label->SetCaption(fromAnsi(TimeConvert(elapsed)));
      });
    }
  }

  BatchPlotCall& c_;
  DocRef doc_;
  std::shared_ptr<acad::AcadLayout> layout_;
  std::shared_ptr<acad::AcadPlot> plot_;
  VArray<EntityRef> frames_;
  std::shared_ptr<acad::AcadBlockReference> frame_;
  PlotScheme scheme_;
  Date drawingStart_;
  Text folder_;
  Text baseName_;
  Text attributeValue_;
  Integer groupCounter_ = 0;
  Integer groupSize_ = 0;
  bool printerFallback_ = false;
  bool ignoring_ = false;
};

}  // namespace

VBool runBatchPlot(BatchPlotCall& call) {
  return BatchRun(call).run();
}

}  // namespace vel::core
