/*
 * Connects the kernel's progress drawing to FLTK boxes. reset makes fresh pictures and labels,
 * bars hands them to the kernel as shared objects, and show copies their pixels and captions into
 * the boxes. Objects from a bars call made before a reset are no longer the ones shown.
 */
#include "VelMain/gui/window_progress.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <string>

#include "vel/platform/text.h"

namespace vel::app::gui {

struct WindowProgress::Shown {
  std::unique_ptr<Fl_RGB_Image> image;
};

namespace {

// Four pixels smaller than the box each way: a 300×20 box gets a 296×16 picture.
std::shared_ptr<RasterPicture> pictureFor(Fl_Box* box) {
  // The picture's border is the box's own frame.
  return std::make_shared<RasterPicture>(box->w() - 4, box->h() - 4, 0);
}

void showCaption(Fl_Box* box, MemoryLabel& label) {
  std::string caption = toUtf8(label.Caption());
  // The label is copied only when its text has changed.
  if (caption != (box->label() ? box->label() : "")) box->copy_label(caption.c_str());
}

}  // namespace

WindowProgress::WindowProgress(Fl_Box* drawingBar, Fl_Box* drawingTime, Fl_Box* batchBar,
                               Fl_Box* batchTime, Fl_Box* elapsed)
    : drawingBar_(drawingBar),
      drawingTime_(drawingTime),
      batchBar_(batchBar),
      batchTime_(batchTime),
      elapsed_(elapsed) {
  reset();
}

WindowProgress::~WindowProgress() = default;

void WindowProgress::reset() {
  drawingPicture_ = pictureFor(drawingBar_);
  batchPicture_ = pictureFor(batchBar_);
  drawingLabel_ = std::make_shared<MemoryLabel>();
  batchLabel_ = std::make_shared<MemoryLabel>();
  elapsedLabel_ = std::make_shared<MemoryLabel>();
  show();
}

PlotBars WindowProgress::bars() {
  PlotBars b;
  b.drawingBar = drawingPicture_;
  b.batchBar = batchPicture_;
  b.drawingLabel = Variant(ObjectRef(drawingLabel_));
  b.batchLabel = Variant(ObjectRef(batchLabel_));
  b.elapsedLabel = Variant(ObjectRef(elapsedLabel_));
  return b;
}

void WindowProgress::showPicture(Fl_Box* box, const RasterPicture& picture,
                                 std::vector<unsigned char>& pixels,
                                 std::unique_ptr<Shown>& shown) {
  auto& p = const_cast<RasterPicture&>(picture);
  const int w = static_cast<int>(p.ScaleWidth()), h = static_cast<int>(p.ScaleHeight());
  // Three bytes per pixel, so 296×16 takes 14,208 bytes; the buffer is kept between calls.
  pixels.resize(static_cast<std::size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto bgr = static_cast<std::uint32_t>(picture.pixel(x, y));
      unsigned char* out = &pixels[static_cast<std::size_t>((y * w + x) * 3)];
      // The lowest byte goes first: 0x00FF8000 becomes red 0x00, green 0x80, blue 0xFF.
      out[0] = bgr & 0xFF;
      out[1] = (bgr >> 8) & 0xFF;
      out[2] = (bgr >> 16) & 0xFF;
    }
  auto next = std::make_unique<Shown>();
  next->image = std::make_unique<Fl_RGB_Image>(pixels.data(), w, h, 3);
  box->image(next->image.get());
  // The box takes the new image before the old one is released.
  shown = std::move(next);
  box->redraw();
}

void WindowProgress::show() {
  // Each call repaints both bars in full, whatever changed.
  showPicture(drawingBar_, *drawingPicture_, drawingPixels_, drawingImage_);
  showPicture(batchBar_, *batchPicture_, batchPixels_, batchImage_);
  showCaption(drawingTime_, *drawingLabel_);
  showCaption(batchTime_, *batchLabel_);
  showCaption(elapsed_, *elapsedLabel_);
}

}  // namespace vel::app::gui
