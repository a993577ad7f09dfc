// The batch plot's two bars and three times as window widgets: the kernel paints into pictures
// and labels of its own kind, and at every yield the window shows what it painted.
#pragma once

#include <memory>
#include <vector>

#include "VelMain/plot/plot_drawings.h"
#include "vel/platform/raster_picture.h"

class Fl_Box;

namespace vel::app::gui {

class WindowProgress {
 public:
  // Boxes for the two bars (sized as the pictures are to be) and the three times.
  WindowProgress(Fl_Box* drawingBar, Fl_Box* drawingTime, Fl_Box* batchBar, Fl_Box* batchTime,
                 Fl_Box* elapsed);
  ~WindowProgress();

  // What the kernel is given to paint into.
  PlotBars bars();
  // Shows what was painted since the last call.
  void show();
  // Empty bars and times, before a batch.
  void reset();

 private:
  struct Shown;
  void showPicture(Fl_Box* box, const RasterPicture& picture, std::vector<unsigned char>& pixels,
                   std::unique_ptr<Shown>& image);

  Fl_Box *drawingBar_, *drawingTime_, *batchBar_, *batchTime_, *elapsed_;
  std::shared_ptr<RasterPicture> drawingPicture_, batchPicture_;
  std::shared_ptr<MemoryLabel> drawingLabel_, batchLabel_, elapsedLabel_;
  std::vector<unsigned char> drawingPixels_, batchPixels_;
  std::unique_ptr<Shown> drawingImage_, batchImage_;
};

}  // namespace vel::app::gui
