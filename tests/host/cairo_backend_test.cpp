// The cairo backend on what cairo or the font engine would refuse: a context that fails once
// paints nothing more, so none of these may make it fail, and what follows them still shows.
#include "host/plot/cairo_backend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/drawing/text_metrics.h"

namespace vel::host {
namespace {

constexpr double kPxPerMm = 4;
constexpr double kPaperMm = 100;

PaperPath line(Vec3 from, Vec3 to) {
  PaperPath path;
  path.moveTo(from);
  path.lineTo(to);
  return path;
}

bool blackAt(cairo_surface_t* image, double xMm, double yMm) {
  cairo_surface_flush(image);
  int x = static_cast<int>(xMm * kPxPerMm), y = static_cast<int>((kPaperMm - yMm) * kPxPerMm);
  auto row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image) +
                                                    y * cairo_image_surface_get_stride(image));
  return (row[x] & 0xFFFFFF) == 0;
}

TEST(CairoBackend, WhatCairoWouldRefuseNeverBreaksTheContext) {
  GlyphRun text = layoutGlyphs(TextFont{}, u"HUGE");
  ASSERT_FALSE(text.glyphs.empty());
  const PaperPen black{0x000000, 0.5, {}};
  struct Case {
    const char* what;
    std::function<void(CairoBackend&)> hazard;
    bool refused;  // a vel::Failure, for the frontend to leave the entity out
    bool shows;    // the hazard itself paints at (50, 20)
  } cases[] = {
      {"glyphs taller than the font engine draws",
       [&](CairoBackend& b) {
         b.drawGlyphs({Affine::scale(1e5, 1e5), text.glyphs});
       },
       true, false},
      {"a text without width",
       [&](CairoBackend& b) {
         b.drawGlyphs({Affine::scale(0, 5), text.glyphs});
       },
       false, false},
      {"dashes all zero: drawn solid",
       [&](CairoBackend& b) {
         b.setPen({0x000000, 0.5, {0, 0}});
         b.strokePath(line({10, 20, 0}, {90, 20, 0}));
       },
       false, true},
      {"a negative dash and width: drawn solid and thinnest",
       [&](CairoBackend& b) {
         b.setPen({0x000000, -1, {2, -1}});
         b.strokePath(line({10, 20, 0}, {90, 20, 0}));
       },
       false, false},
      {"a circle in a block scaled to nothing across: the line it has become",
       [&](CairoBackend& b) {
         b.setPen(black);
         PaperPath path;
         path.newSubPath();
         path.arcTo({Affine::scale(1, 0).then(Affine::translate({50, 20, 0})),
                     {},
                     30,
                     0,
                     6.283185307179586});
         b.strokePath(path);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 400), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(image.get()), cairo_destroy);
    CairoBackend backend(cr.get(), kPxPerMm, kPaperMm);
    backend.paintPaperWhite();
    backend.beginPlot(Box3{});
    if (c.refused)
      EXPECT_THROW(c.hazard(backend), Failure);
    else
      c.hazard(backend);
    backend.setPen(black);
    backend.strokePath(line({10, 80, 0}, {90, 80, 0}));
    backend.endPlot();
    EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS)
        << cairo_status_to_string(cairo_status(cr.get()));
    EXPECT_TRUE(blackAt(image.get(), 50, 80)) << "what follows is painted";
    EXPECT_EQ(blackAt(image.get(), 50, 20), c.shows);
  }
}

}  // namespace
}  // namespace vel::host
