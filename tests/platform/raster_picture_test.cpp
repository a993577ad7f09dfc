// The in-memory picture box: the kernel's progress bar (painted by the kernel itself) and notice
// painted into real pixels with the real font, the sixteen draw modes, and the picture saved as
// a PNG and read back.
#include "vel/platform/raster_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "vel/platform/text.h"
#include "vel/velcore.h"

namespace vel {
namespace {

constexpr Long kBlue = 0xFF0000;
constexpr Long kWhite = 0xFFFFFF;

// The kernel's own painting of a progress bar, through its export.
void paintBar(PictureBox& p, int percent) {
  core::PictureBoxRef picture(&p, [](PictureBox*) {});
  DrawProcEx(picture, static_cast<Single>(percent) / 100, kBlue, nullptr);
}

std::vector<Long> allPixels(const RasterPicture& p, int width, int height) {
  std::vector<Long> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(p.pixel(x, y));
  return pixels;
}

int red(Long c) {
  return c & 0xFF;
}
bool bluish(Long c) {
  return (c >> 16) == 0xFF && red(c) < 0x60;
}
bool whitish(Long c) {
  return (c >> 16) == 0xFF && red(c) > 0xA0;
}

TEST(RasterPictureTest, BarInvertsThePercentageWhereItCoversIt) {
  // 100 pixels at 48%: the bar ends inside the centred text, so both halves can be seen. The bar
  // is a not-XOR fill in blue, so filling its part once more shows the picture it was drawn over.
  RasterPicture barred(100, 20), textOnly(100, 20);
  paintBar(barred, 48);
  paintBar(textOnly, 48);
  textOnly.SetDrawMode(draw_mode::kNotXorPen);
  textOnly.FillBox(0, 0, 48, 20, kBlue);

  EXPECT_EQ(barred.pixel(0, 0), kBlue);
  EXPECT_EQ(barred.pixel(47, 1), kBlue);
  EXPECT_EQ(barred.pixel(48, 1), kWhite);  // 48% of 100 pixels is exactly 48 of them
  EXPECT_EQ(barred.pixel(99, 19), kWhite);

  int inkRight = 0, inkUnderBar = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) {
      const Long plain = textOnly.pixel(x, y), shown = barred.pixel(x, y);
      if (x < 48) {
        // Under the bar every pixel is its inverse: blue ink turns white, white turns blue.
        EXPECT_EQ(shown, ~(kBlue ^ plain) & 0xFFFFFF) << x << "," << y;
        inkUnderBar += whitish(shown) && bluish(plain);
      } else {
        EXPECT_EQ(shown, plain) << x << "," << y;
        inkRight += bluish(shown);
      }
    }
  EXPECT_GT(inkRight, 5);
  EXPECT_GT(inkUnderBar, 5);
}

TEST(RasterPictureTest, BarAtNoneAndAtAllCoversNothingAndEverything) {
  RasterPicture none(60, 20), all(60, 20);
  paintBar(none, 0);
  paintBar(all, 100);
  int ink = 0;
  for (int x = 0; x < 60; ++x) {
    EXPECT_EQ(none.pixel(x, 0), kWhite) << x;
    EXPECT_EQ(all.pixel(x, 0), kBlue) << x;
    for (int y = 0; y < 20; ++y) ink += bluish(none.pixel(x, y));
  }
  EXPECT_GT(ink, 5);  // "0%" is shown
}

TEST(RasterPictureTest, NotXorWithWhiteLeavesThePictureAndTwiceWithBlueRestoresIt) {
  RasterPicture p(80, 20);
  paintBar(p, 30);
  const std::vector<Long> before = allPixels(p, 80, 20);
  p.SetDrawMode(draw_mode::kNotXorPen);
  p.FillBox(0, 0, 80, 20, kWhite);
  EXPECT_EQ(allPixels(p, 80, 20), before);
  p.FillBox(10, 0, 70, 20, kBlue);
  EXPECT_NE(allPixels(p, 80, 20), before);
  p.FillBox(10, 0, 70, 20, kBlue);
  EXPECT_EQ(allPixels(p, 80, 20), before);
}

TEST(RasterPictureTest, EveryDrawModeCombinesAsTheRasterOperationOfItsNumber) {
  // With pen 1100 and picture 1010 in every nibble, mode n gives the nibble n - 1: the sixteen
  // operations are the sixteen truth tables in order (copy pen 13 gives the pen 0xCCCCCC, no-op
  // 11 the picture 0xAAAAAA, invert 6 its inverse 0x555555).
  RasterPicture p(4, 4);
  for (Integer mode = 1; mode <= 16; ++mode) {
    p.SetBackColor(0xAAAAAA);
    p.SetDrawMode(mode);
    EXPECT_EQ(p.DrawMode(), mode);
    p.FillBox(1, 1, 3, 3, 0xCCCCCC);
    EXPECT_EQ(p.pixel(1, 1), 0x111111 * (mode - 1)) << "mode " << mode;
    EXPECT_EQ(p.pixel(2, 2), 0x111111 * (mode - 1)) << "mode " << mode;
    EXPECT_EQ(p.pixel(0, 0), 0xAAAAAA) << "mode " << mode;
    EXPECT_EQ(p.pixel(3, 3), 0xAAAAAA) << "mode " << mode;
  }
}

TEST(RasterPictureTest, RefusesUnknownModesAndColoursAndKeepsTheOldOnes) {
  RasterPicture p(10, 10);
  p.SetDrawMode(draw_mode::kNotXorPen);
  for (Integer mode : {0, 17, -1, 13 + 256}) {
    try {
      p.SetDrawMode(mode);
      ADD_FAILURE() << "mode " << mode << " accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), err::kInvalidCall);
    }
  }
  EXPECT_EQ(p.DrawMode(), draw_mode::kNotXorPen);
  p.SetForeColor(kBlue);
  for (Long colour : {0x01000000, static_cast<Long>(0x80000040u), -1}) {
    EXPECT_THROW(p.SetForeColor(colour), Failure) << std::hex << colour;
    EXPECT_THROW(p.SetBackColor(colour), Failure) << std::hex << colour;
    EXPECT_THROW(p.FillBox(0, 0, 5, 5, colour), Failure) << std::hex << colour;
  }
  EXPECT_EQ(p.ForeColor(), kBlue);
  EXPECT_THROW(p.FillBox(std::nanf(""), 0, 5, 5, kBlue), Failure);
}

TEST(RasterPictureTest, FillsAHalfOpenBoxWithCornersInEitherOrderClippedToTheArea) {
  RasterPicture p(10, 8);
  p.SetBackColor(kWhite);
  p.FillBox(5.4f, 5, 1.6f, 2, 0x0000FF);  // pixels 2..4 across, 2..4 down
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(p.pixel(x, y), x >= 2 && x < 5 && y >= 2 && y < 5 ? 0x0000FF : kWhite)
          << x << "," << y;
  p.FillBox(-50, -50, 1e9f, 1e9f, 0x00FF00);
  EXPECT_EQ(allPixels(p, 10, 8), std::vector<Long>(80, 0x00FF00));
}

TEST(RasterPictureTest, BorderWidensTheControlButNotTheDrawingArea) {
  RasterPicture thin(120, 30), thick(120, 30, 3);
  EXPECT_EQ(thin.Width(), 122);
  EXPECT_EQ(thin.Height(), 32);
  EXPECT_EQ(thick.Width(), 126);
  EXPECT_EQ(thick.ScaleWidth(), 120);
  EXPECT_EQ(thick.ScaleHeight(), 30);
  EXPECT_THROW(RasterPicture(0, 10), Failure);
  EXPECT_THROW(RasterPicture(10, 10, -1), Failure);
}

TEST(RasterPictureTest, NoticeOnButtonFaceShowsEveryChineseCharacter) {
  RasterPicture p(300, 24);
  paintBar(p, 64);
  p.SetBackColor(kButtonFaceColour);
  EXPECT_EQ(p.BackColor(), kButtonFaceColour);
  EXPECT_EQ(allPixels(p, 300, 24), std::vector<Long>(300 * 24, 0xF0F0F0));  // cleared

  const Text notice = u"正在合并PDF文件，请稍候...";
  const Single tw = p.TextWidth(notice), th = p.TextHeight(notice);
  const Single cjk = p.TextWidth(u"正");
  EXPECT_GE(cjk, 11);  // a full em: the font has the ideographs, not a narrow fallback box
  EXPECT_EQ(p.TextWidth(u"正在合并"), 4 * cjk);
  EXPECT_LT(tw, 300);
  const int x = static_cast<int>(std::round(p.Width() / 2 - tw / 2));
  const int y = static_cast<int>(std::round(p.Height() / 2 - th / 2));
  p.SetDrawMode(draw_mode::kCopyPen);
  p.FillBox(0, 0, p.ScaleWidth(), p.ScaleHeight(), p.BackColor());
  p.SetCurrentX(static_cast<Single>(x));
  p.SetCurrentY(static_cast<Single>(y));
  p.Print(notice);
  EXPECT_EQ(p.CurrentX(), 0);
  EXPECT_EQ(p.CurrentY(), static_cast<Single>(y) + th);

  // Each of the first four ideographs leaves ink in its own em-wide column.
  for (int c = 0; c < 4; ++c) {
    int ink = 0;
    for (int py = y; py < y + static_cast<int>(th); ++py)
      for (int px = x + c * static_cast<int>(cjk); px < x + (c + 1) * static_cast<int>(cjk); ++px)
        ink += (p.pixel(px, py) >> 16) > 0xC0 && red(p.pixel(px, py)) < 0x90;
    EXPECT_GT(ink, 8) << "character " << c;
  }
  EXPECT_EQ(p.pixel(0, 0), 0xF0F0F0);
  EXPECT_EQ(p.pixel(299, 23), 0xF0F0F0);
}

TEST(RasterPictureTest, LinesStackByTheLineHeight) {
  RasterPicture p(200, 60);
  const Single line = p.TextHeight(u"A");
  EXPECT_GE(line, 12);
  EXPECT_EQ(p.TextHeight(u"A\r\nB"), 2 * line);
  EXPECT_EQ(p.TextWidth(u"AB\nABCD"), p.TextWidth(u"ABCD"));
  p.SetCurrentX(7);
  p.SetCurrentY(3);
  p.Print(u"one\ntwo");
  EXPECT_EQ(p.CurrentX(), 0);
  EXPECT_EQ(p.CurrentY(), 3 + 2 * line);
}

TEST(RasterPictureTest, PngReadsBackPixelForPixel) {
  const auto dir = vel::testing::makeScratchFolder("vel_raster");
  RasterPicture p(90, 18);
  paintBar(p, 48);
  const auto file = dir / "进度.png";
  p.writePng(file);

  cairo_surface_t* read = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(read), 90);
  EXPECT_EQ(cairo_image_surface_get_height(read), 18);
  const unsigned char* data = cairo_image_surface_get_data(read);
  const int stride = cairo_image_surface_get_stride(read);
  int differing = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 90; ++x) {
      const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      const Long bgr =
          static_cast<Long>(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
      differing += bgr != p.pixel(x, y);
    }
  EXPECT_EQ(differing, 0);
  cairo_surface_destroy(read);

  const auto nowhere = dir / "no such folder" / "bar.png";
  try {
    p.writePng(nowhere);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kPathFileAccess);
    EXPECT_NE(std::string(f.what()).find(nowhere.string()), std::string::npos) << f.what();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vel
