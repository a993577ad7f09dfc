#include "VelMain/workers/plot_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "VelMain/interrupt_request.h"
#include "VelMain/scheme_location.h"
#include "VelMain/terminal/terminal_picture.h"
#include "VelMain/workers/descriptor_io.h"
#include "VelMain/workers/worker_contract.h"
#include "vel/platform/clock.h"
#include "vel/platform/event_pump.h"
#include "vel/platform/text.h"

namespace vel::app {
namespace {

// The kernel's drawing bar, kept only for how full it has been: its fullest fill of the bar's
// colour. The kernel empties the bar when the drawing is over; the batch's bar must not go back.
class FractionPicture : public TerminalPicture {
 public:
  explicit FractionPicture(std::ostream& discard)
      : TerminalPicture(100, discard, BarStyle::kPlainText) {}
  void FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) override {
    if (DrawMode() == draw_mode::kNotXorPen && x1 == 0 && y1 == 0 && colour != BackColor())
      perMille = std::max(perMille, static_cast<int>(std::lround(x2 / ScaleWidth() * 1000)));
    TerminalPicture::FillBox(x1, y1, x2, y2, colour);
  }
  int perMille = 0;  // of the drawing being plotted
};

// What was written to the capture file since the last call.
class CapturedText {
 public:
  explicit CapturedText(int fd) : fd_(fd) {}
  std::string take() {
    std::string text;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      offset_ += n;
    }
  }

 private:
  int fd_;
  off_t offset_ = 0;
};

}  // namespace

int runPlotWorker(Session& session) {
  WorkerJob job;
  try {
    job = decodeJob(readAll(STDIN_FILENO));
  } catch (const std::exception& e) {
    std::cerr << "velora: the worker's job is broken: " << e.what() << "\n";
    return 1;
  }
  PlotSetup setup = setupOf(job);
  if (!readSchemes(job.schemeFile, setup.schemes, std::cerr)) return 1;
  std::vector<DrawingArgument> all(job.runSize);
  PlotList list{all, {}, Variant(nowAsDate())};
  for (const WorkerJob::Drawing& d : job.share) {
    all[d.position] = d.argument;
    list.chosen.push_back(d.position);
  }

  // Records get a descriptor of their own, kept from programs the plot starts; standard output
  // and error both go to a file read back after each drawing.
  int records = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  std::FILE* capture = std::tmpfile();
  if (records < 0 || !capture) {
    std::cerr << "velora: the worker cannot set up its output\n";
    return 1;
  }
  std::cout.flush();
  ::dup2(fileno(capture), STDOUT_FILENO);
  ::dup2(fileno(capture), STDERR_FILENO);
  CapturedText captured(fileno(capture));

  std::ostream discard(nullptr);
  auto picture = std::make_shared<FractionPicture>(discard);
  PlotBars bars;
  bars.drawingBar = picture;
  bars.drawingLabel = Variant(ObjectRef(std::make_shared<MemoryLabel>()));

  // SIGTERM, which the run passes on when it is itself ended, stops the worker as Ctrl-C does, so
  // that it removes its temporary files on the way out.
  InterruptAsksToCancel interrupt(true);
  bool cancelAsked = false;
  bool streamLost = false;
  std::size_t current = 0;
  int shown = -1;
  setEventPump([&] {
    if ((interruptAsked() || terminationAsked()) && !cancelAsked) {
      cancelAsked = true;
      CancelPlot(kTrue);
    }
    if (picture->perMille != shown && !streamLost) {
      shown = picture->perMille;
      streamLost = !writeAll(records, encodeProgress({current, shown}));
    }
  });
  std::ostringstream out;
  auto ended = [&](std::size_t position, DrawingOutcome& outcome) {
    std::cout.flush();
    std::cerr.flush();
    WorkerDone done{position,        outcome.status, outcome.frames,
                    outcome.outputs, out.str(),      captured.take()};
    out.str({});
    streamLost = streamLost || !writeAll(records, encodeDone(done));
  };
  // The position is known before the drawing starts: the parent's bars follow the drawing.
  std::vector<std::size_t> chosen = std::move(list.chosen);
  for (std::size_t position : chosen) {
    if (cancelAsked || streamLost) break;
    current = position;
    // The bar still shows the drawing before: the new one starts from nothing.
    picture->perMille = shown = 0;
    list.chosen = {position};
    plotDrawings(
        session, setup, bars, list, [&] { return cancelAsked || streamLost; }, ended, out,
        std::cerr);
  }
  setEventPump(nullptr);
  ::close(records);
  return 0;
}

}  // namespace vel::app
