/*
 * Tests the view canvas that paint code draws on between BeginPaint and EndPaint. The canvas is a
 * bitmap addressed in client coordinates that covers the update region's bounding box, and
 * EndPaint copies it to the target QImage only inside the region. Each target starts filled with a
 * sentinel colour, so untouched pixels show. The tests cover the PushState and PopState clip
 * stack, the raster primitives and their self-undoing inverting forms, and the rule that every
 * canvas pixel keeps a fourth byte of 0xFF. TVxRect is left, top, right, bottom with right and
 * bottom exclusive, whereas QRegion takes x, y, width, height.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "ViewTestObjects.h"
#include "imaging/VxBitmap.h"
#include "views/VxViewCanvas.h"

using viewtest::RgbAt;

namespace {

// No primitive in these tests draws this colour, so a target pixel that still holds it was never
// written.
constexpr uint32_t Sentinel = 0x123456;

QImage Target(int w = 64, int h = 48) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(Sentinel));
  return image;
}

// The fourth byte of every canvas pixel inside rect must stay 0xFF.
bool AllOpaque(TVxViewCanvas &canvas, const TVxRect &rect) {
  // Reads the canvas bitmap directly, so it checks what the primitives wrote before EndPaint
  // copies anything.
  for (int32_t y = rect.Top; y < rect.Bottom; ++y)
    for (int32_t x = rect.Left; x < rect.Right; ++x)
      if (canvas.Pixels().PixelAddress(x, y)[3] != 0xFF) return false;
  return true;
}

TEST(ViewCanvasTest, AnEmptyUpdateRegionPaintsNothing) {
  TVxViewCanvas canvas;
  QImage target = Target();
  // An empty region starts no paint, yet EndPaint must still be callable and leave the target as
  // it was.
  EXPECT_FALSE(canvas.BeginPaint(&target, QRegion()));
  EXPECT_FALSE(canvas.IsPainting());
  canvas.EndPaint();
  EXPECT_EQ(RgbAt(target, 0, 0), Sentinel);
}

TEST(ViewCanvasTest, TheBoxIsAddressedInClientCoordinatesAndOnlyTheRegionReachesTheTarget) {
  TVxViewCanvas canvas;
  QImage target = Target();
  // An L of two rectangles: its bounding box (10, 5)-(40, 30) holds a corner
  // that is not part of the update.
  QRegion region = QRegion(10, 5, 30, 10) + QRegion(10, 15, 10, 15);
  // The L's bounding box is (10, 5)-(40, 30), and the canvas bitmap covers exactly that box.
  ASSERT_TRUE(canvas.BeginPaint(&target, region));
  EXPECT_EQ(canvas.UpdateBox(), (TVxRect{10, 5, 40, 30}));
  EXPECT_EQ(canvas.Pixels().GetBounds(), canvas.UpdateBox());
  EXPECT_EQ(canvas.Pixels().Format, CanvasPixelFormat);
  // The fill spans the whole client area; the target checks below show that only pixels of the
  // region arrive.
  canvas.FillRect({0, 0, 64, 48}, 0xFF0000);
  // Direct writes land at the same client position.
  uint8_t *p = canvas.Pixels().PixelAddress(12, 20);
  // Bytes are stored blue, green, red, so these three read back as 0x112233.
  p[0] = 0x33, p[1] = 0x22, p[2] = 0x11;
  EXPECT_TRUE(AllOpaque(canvas, {10, 5, 40, 15}));
  canvas.EndPaint();

  EXPECT_EQ(RgbAt(target, 10, 5), 0xFF0000u);
  EXPECT_EQ(RgbAt(target, 39, 14), 0xFF0000u);
  EXPECT_EQ(RgbAt(target, 12, 20), 0x112233u);
  EXPECT_EQ(RgbAt(target, 30, 25), Sentinel);  // in the box, not in the region
  EXPECT_EQ(RgbAt(target, 9, 5), Sentinel);
  EXPECT_EQ(RgbAt(target, 40, 5), Sentinel);
}

TEST(ViewCanvasTest, StatesRestoreTheClipTheyMet) {
  TVxViewCanvas canvas;
  QImage target = Target();
  ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(0, 0, 64, 48)));
  canvas.FillRect({0, 0, 64, 48}, 0xFFFFFF);
  TVxViewObject a, b;
  TVxViewObject *popped = nullptr;
  EXPECT_FALSE(canvas.PopState(popped));

  canvas.PushState(&a);
  // After both exclusions only (32, 24)-(64, 48) stays drawable. The rectangle (0, 0)-(40, 20)
  // lies wholly in the excluded parts, while (0, 0)-(40, 30) reaches rows 24 to 29 of the drawable
  // part.
  canvas.ExcludeClipRect({0, 0, 32, 48});
  canvas.PushState(&b);
  canvas.ExcludeClipRect({32, 0, 64, 24});
  EXPECT_EQ(canvas.StateDepth(), 2);
  EXPECT_FALSE(canvas.RectVisible({0, 0, 40, 20}));
  EXPECT_TRUE(canvas.RectVisible({0, 0, 40, 30}));

  // Each pop returns the object its state was pushed with and restores the clip as it was at that
  // push. The first pop gives the right half, QRegion(32, 0, 32, 48), and the second gives the
  // whole canvas.
  ASSERT_TRUE(canvas.PopState(popped));
  EXPECT_EQ(popped, &b);
  EXPECT_EQ(canvas.ClipRegion(), QRegion(32, 0, 32, 48));
  // The painter follows the clip: this paints only the right half.
  canvas.Canvas().fillRect(0, 0, 64, 48, QColor(0, 0, 255));
  ASSERT_TRUE(canvas.PopState(popped));
  EXPECT_EQ(popped, &a);
  EXPECT_EQ(canvas.ClipRegion(), QRegion(0, 0, 64, 48));
  EXPECT_FALSE(canvas.PopState(popped));
  canvas.EndPaint();
  EXPECT_EQ(RgbAt(target, 40, 40), 0x0000FFu);
  EXPECT_EQ(RgbAt(target, 10, 10), 0xFFFFFFu);
}

TEST(ViewCanvasTest, InvertingPrimitivesUndoThemselvesAndKeepPixelsOpaque) {
  TVxViewCanvas canvas;
  QImage target = Target();
  ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(0, 0, 64, 48)));
  canvas.FillRect({0, 0, 64, 48}, 0xFFFFFF);
  // Two background colours mean each inverting primitive crosses pixels of more than one colour.
  canvas.FillRect({0, 24, 64, 48}, 0x204060);

  struct Step {
    const char *name;
    std::function<void()> draw;
  } steps[] = {
      {"invert",
       [&] {
         canvas.InvertRect({3, 20, 40, 30});
       }},
      {"focus",
       [&] {
         canvas.DrawFocusRect({2, 2, 50, 40});
       }},
      {"not-xor ellipse",
       [&] {
         canvas.DrawEllipse({5, 5, 45, 45}, TVxRasterOp::NotXor);
       }},
      {"inverting line",
       [&] {
         canvas.DrawLine({0, 30}, {60, 10}, TVxRasterOp::Invert, 3);
       }},
      {"xor line",
       [&] {
         canvas.DrawLine({0, 0}, {60, 40}, TVxRasterOp::Xor, 1, 0xFFFFFF);
       }},
  };
  const QImage before = canvas.Image().copy();
  // Each step must change something and keep the fourth byte at 0xFF. A second identical call must
  // return the canvas exactly to the saved copy.
  for (const Step &step : steps) {
    step.draw();
    EXPECT_TRUE(AllOpaque(canvas, {0, 0, 64, 48})) << step.name;
    EXPECT_NE(canvas.Image(), before) << step.name << " changed nothing";
    step.draw();
    EXPECT_EQ(canvas.Image(), before) << step.name << " twice";
  }
  canvas.EndPaint();
}

TEST(ViewCanvasTest, WhatThePrimitivesDraw) {
  TVxViewCanvas canvas;
  QImage target = Target();
  ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(0, 0, 64, 48)));
  canvas.FillRect({0, 0, 64, 48}, 0xFFFFFF);
  canvas.FillRect({0, 40, 64, 48}, 0xC86400);  // red 200, green 100, blue 0
  canvas.InvertRect({50, 0, 60, 10});
  canvas.DarkenRect({0, 40, 10, 48}, 92);
  canvas.DrawFocusRect({20, 0, 30, 10});
  canvas.DrawEllipse({0, 0, 11, 21}, TVxRasterOp::NotXor);  // black pen on white: black
  canvas.EndPaint();

  EXPECT_EQ(RgbAt(target, 55, 5), 0x000000u);
  // 200 - (200 * 92 >> 8) = 129; 100 - 35 = 65.
  EXPECT_EQ(RgbAt(target, 5, 44), 0x814100u);
  EXPECT_EQ(RgbAt(target, 15, 44), 0xC86400u);
  // Dots alternate along the frame; the inside is untouched.
  EXPECT_EQ(RgbAt(target, 20, 0), 0x000000u);
  EXPECT_EQ(RgbAt(target, 21, 0), 0xFFFFFFu);
  EXPECT_EQ(RgbAt(target, 22, 0), 0x000000u);
  EXPECT_EQ(RgbAt(target, 25, 5), 0xFFFFFFu);
  // The ellipse touches the middle of each side and leaves the corners and centre.
  EXPECT_EQ(RgbAt(target, 5, 0), 0x000000u);
  EXPECT_EQ(RgbAt(target, 0, 10), 0x000000u);
  EXPECT_EQ(RgbAt(target, 10, 10), 0x000000u);
  EXPECT_EQ(RgbAt(target, 5, 20), 0x000000u);
  EXPECT_EQ(RgbAt(target, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(RgbAt(target, 5, 10), 0xFFFFFFu);
  // Right is exclusive: the ellipse reaches x = 10, so x = 11 stays white.
  EXPECT_EQ(RgbAt(target, 11, 10), 0xFFFFFFu);
}

// The shade around a cut: every pixel of the area outside the kept rectangle
// dimmed exactly once (corners included), the kept one and everything
// beyond the area untouched, also where the kept rectangle leaves the area.
TEST(ViewCanvasTest, DarkenAroundDimsEachPixelOutsideTheKeptRectangleOnce) {
  // White less (255 * 92) >> 8.
  constexpr uint32_t Dimmed = 0xA4A4A4;
  // Dimmed is 255 - 91 = 164 = 0xA4 per channel. The cases keep a rectangle inside the area, ones
  // crossing its edges on each side, an empty one that dims the whole area, and one larger than
  // the area that dims nothing.
  const struct {
    const char *Case;
    TVxRect Area, Kept;
  } cases[] = {
      {"inside", {4, 4, 60, 44}, {10, 10, 30, 20}},
      {"over the right and bottom edges", {4, 4, 60, 44}, {40, 30, 80, 60}},
      {"over the left and top edges", {4, 4, 60, 44}, {-5, -5, 20, 10}},
      {"empty", {4, 4, 60, 44}, {30, 30, 30, 30}},
      {"the whole area", {4, 4, 60, 44}, {0, 0, 64, 48}},
  };
  for (const auto &c : cases) {
    TVxViewCanvas canvas;
    QImage target = Target();
    ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(0, 0, 64, 48)));
    canvas.FillRect({0, 0, 64, 48}, 0xFFFFFF);
    canvas.DarkenAround(c.Area, c.Kept, 92);
    canvas.EndPaint();
    const bool emptyKept = c.Kept.IsEmpty();
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const bool inArea =
            x >= c.Area.Left && x < c.Area.Right && y >= c.Area.Top && y < c.Area.Bottom;
        // An empty kept rectangle keeps nothing, even where its corners fall inside the area.
        const bool kept = !emptyKept && x >= c.Kept.Left && x < c.Kept.Right && y >= c.Kept.Top &&
                          y < c.Kept.Bottom;
        ASSERT_EQ(RgbAt(target, x, y), inArea && !kept ? Dimmed : 0xFFFFFFu)
            << c.Case << " at " << x << ", " << y;
      }
  }
}

TEST(ViewCanvasTest, PixelPrimitivesKeepToTheClip) {
  TVxViewCanvas canvas;
  QImage target = Target();
  ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(0, 0, 64, 48)));
  canvas.FillRect({0, 0, 64, 48}, 0x000000);
  canvas.ExcludeClipRect({16, 16, 48, 32});
  // Green fills everything but the excluded centre, which stays black. Inverting then turns the
  // green to 0xFF00FF and leaves the centre black.
  canvas.FillRect({0, 0, 64, 48}, 0x00FF00);
  canvas.InvertRect({0, 0, 64, 48});
  canvas.DrawFocusRect({16, 16, 48, 32});  // lies on the excluded area only
  canvas.EndPaint();
  EXPECT_EQ(RgbAt(target, 0, 0), 0xFF00FFu);
  EXPECT_EQ(RgbAt(target, 16, 16), 0x000000u);
  EXPECT_EQ(RgbAt(target, 47, 31), 0x000000u);
  // Column 48 is the first one outside the excluded rectangle, so it was inverted.
  EXPECT_EQ(RgbAt(target, 48, 31), 0xFF00FFu);
}

TEST(ViewCanvasTest, TheDisplayBitmapDrawsOntoTheCanvasSurface) {
  TVxLTBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(4, 4));
  for (int32_t y = 0; y < 4; ++y) {
    uint8_t *row = bitmap.Pixels()->PixelAddress(0, y);
    for (int32_t x = 0; x < 4; ++x) {
      // Three bytes per pixel: byte 0 is 10 x, byte 1 is 10 y and byte 2 is 0xAA.
      row[x * 3] = static_cast<uint8_t>(x * 10);
      row[x * 3 + 1] = static_cast<uint8_t>(y * 10);
      row[x * 3 + 2] = 0xAA;
    }
  }
  TVxViewCanvas canvas;
  QImage target = Target();
  // The update region runs from (10, 10) to (30, 30), so the 2:1 drawing at (8, 8)-(16, 16) is
  // clipped to (10, 10)-(16, 16). The canvas's fourth byte must stay 0xFF there.
  ASSERT_TRUE(canvas.BeginPaint(&target, QRegion(10, 10, 20, 20)));
  const TVxRect clip = canvas.ClipBox();
  EXPECT_TRUE(bitmap.Draw(canvas.Pixels(), {8, 8, 16, 16}, nullptr, &clip));
  EXPECT_TRUE(AllOpaque(canvas, {10, 10, 16, 16}));
  canvas.EndPaint();
  // 2:1 from (8, 8): client (10, 12) shows image pixel (1, 2).
  EXPECT_EQ(RgbAt(target, 10, 12), 0xAA140Au);
  // Client (15, 15) maps to image ((15 - 8) / 2, (15 - 8) / 2) = (3, 3), whose blue and green are
  // both 30 = 0x1E.
  EXPECT_EQ(RgbAt(target, 15, 15), 0xAA1E1Eu);
  EXPECT_EQ(RgbAt(target, 9, 9), Sentinel);  // outside the update
}

}  // namespace
