// A picture box drawn into memory, pixel by pixel: what a window's picture box would show, for
// saving as an image and for checking what the kernel painted.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>

#include "vel/controls.h"

namespace vel {

// Units are pixels. Text is set in WenQuanYi Micro Hei at 12 pixels (9 points on a 96 dpi
// screen, the size of the system's Chinese interface font), so that Chinese notices have glyphs.
// A new picture is button face with black fore colour, in copy-pen mode, as a new control is.
class RasterPicture : public PictureBox {
 public:
  // `width` and `height` are the drawing area; the border adds `border` pixels on each side to
  // Width and Height. Sizes below one pixel, or a negative border, are runtime error 5.
  RasterPicture(int width, int height, int border = 1);

  VBool AutoRedraw() override { return autoRedraw_; }
  void SetAutoRedraw(VBool on) override { autoRedraw_ = on; }
  Long ForeColor() override { return foreColor_; }
  void SetForeColor(Long colour) override;
  Long BackColor() override { return backColor_; }
  void SetBackColor(Long colour) override;
  Integer DrawMode() override { return drawMode_; }
  void SetDrawMode(Integer mode) override;

  Single TextWidth(const Text& text) override;
  Single TextHeight(const Text& text) override;
  Single Width() override { return static_cast<Single>(width_ + 2 * border_); }
  Single Height() override { return static_cast<Single>(height_ + 2 * border_); }
  Single ScaleWidth() override { return static_cast<Single>(width_); }
  Single ScaleHeight() override { return static_cast<Single>(height_); }

  // Covers the pixels from the first corner up to, not including, the second (corners in either
  // order, rounded to whole pixels), so that a box as wide as a text covers exactly that text and
  // a bar at 0% covers nothing.
  void FillBox(Single x1, Single y1, Single x2, Single y2, Long colour) override;
  Single CurrentX() override { return currentX_; }
  void SetCurrentX(Single x) override { currentX_ = x; }
  Single CurrentY() override { return currentY_; }
  void SetCurrentY(Single y) override { currentY_ = y; }
  // Lines broken at "\n" ("\r\n" too) go one under another, the later ones from the left edge.
  void Print(const Text& text) override;
  void Refresh() override {}

  // The colour at a pixel of the drawing area as 0x00BBGGRR; outside it, runtime error 5.
  Long pixel(int x, int y) const;
  // Failure 75 naming the path when the file cannot be written.
  void writePng(const std::filesystem::path& path) const;

 private:
  struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
  };

  double lineHeight() const;

  int width_;
  int height_;
  int border_;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface_;
  std::unique_ptr<cairo_t, ContextFree> cr_;
  VBool autoRedraw_ = kFalse;
  Long foreColor_ = static_cast<Long>(0x80000012u);  // button text
  Long backColor_ = kButtonFaceColour;
  Integer drawMode_ = draw_mode::kCopyPen;
  Single currentX_ = 0;
  Single currentY_ = 0;
};

}  // namespace vel
