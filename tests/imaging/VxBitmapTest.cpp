/*
 * Exercises TVxLTBitmap, an image that owns padded 24-bit pixel rows, through sizing, cropping,
 * quarter turns, flips, canvas changes, resampling, copying to and from pixel buffers, drawing and
 * printing. Most tests build their image with MakePattern, which sizes it and fills it with the
 * support pattern, so each pixel's colour can be checked against PatternAt at the coordinates it
 * should have come from. Refused operations are checked for what they leave: a refused SetSize
 * empties the image, while the other building operations keep the old pixel block as it was.
 * Drawing tests run once for each target format listed in the DrawTest instantiation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "PixelChecks.h"
#include "imaging/VxBitmap.h"
#include "imaging/VxResamplers.h"
#include "support/TestSupport.h"

using testsupport::ColourAt;
using testsupport::FillPattern;
using testsupport::PatternAt;

namespace {

constexpr int32_t Impossible = 1 << 20;  // a million squared: no system grants that

// Expected colour for an image whose pixels have not moved: each (x, y) still holds the pattern at
// (x, y).
uint32_t PatternAtOrigin(int32_t x, int32_t y) { return PatternAt(x, y); }

// A bitmap holding the test pattern.
void MakePattern(TVxLTBitmap &bitmap, int32_t width, int32_t height) {
  // ASSERT_TRUE in a void helper only leaves the helper, so a refused size lets the calling test
  // run on with an empty image.
  ASSERT_TRUE(bitmap.SetSize(width, height));
  // The pattern's colour depends on the coordinates, so later checks can work out each expected
  // colour from a position alone.
  FillPattern(*bitmap.Pixels());
}

TEST(LTBitmap, SetSizeAllocatesZeroedPaddedRowsAndDiscardEmpties) {
  TVxLTBitmap bitmap;
  EXPECT_EQ(bitmap.Pixels(), nullptr);
  EXPECT_EQ(bitmap.Width(), 0);
  ASSERT_TRUE(bitmap.SetSize(1, 1));
  // Rows are padded to a multiple of four bytes.
  EXPECT_EQ(bitmap.Pixels()->Stride, 4);  // 3 bytes of pixel, 1 of padding
  ASSERT_TRUE(bitmap.SetSize(5, 3));
  const TVxPixels &pixels = *bitmap.Pixels();
  EXPECT_EQ(pixels.GetBounds(), (TVxRect{0, 0, 5, 3}));
  EXPECT_EQ(bitmap.BoundsRect(), pixels.GetBounds());
  // Five pixels take 15 bytes, padded up to 16.
  EXPECT_EQ(pixels.Stride, 16);
  EXPECT_EQ(pixels.Format, PixelFormat24);
  // A fresh image is zeroed, not left holding earlier bytes.
  EXPECT_TRUE(EachPixel(pixels, pixels.GetBounds(), [](int32_t, int32_t) { return 0u; }));
  bitmap.Discard();
  EXPECT_EQ(bitmap.Pixels(), nullptr);
  EXPECT_EQ(bitmap.Height(), 0);
}

TEST(LTBitmap, RefusedAllocationEmptiesAfterSetSizeAndKeepsTheImageOtherwise) {
  // One size too large to allocate, one with zero width, one with negative height; each is refused
  // after a good 4x3 image and must leave the bitmap empty rather than keeping the old pattern.
  for (auto [w, h] : {std::pair{Impossible, Impossible}, {0, 4}, {4, -1}}) {
    TVxLTBitmap bitmap;
    MakePattern(bitmap, 4, 3);
    EXPECT_FALSE(bitmap.SetSize(w, h));
    EXPECT_EQ(bitmap.Pixels(), nullptr);
    EXPECT_EQ(bitmap.Width(), 0);
  }
  EXPECT_FALSE(TVxLTBitmap().SetSize(4, 4, 0x0009));  // a format without pixels

  // Unlike SetSize, a refusal here must leave the old image in place: same Bits pointer, same
  // bounds, same pixels.
  const std::pair<const char *, std::function<bool(TVxLTBitmap &)>> building[] = {
      {"canvas", [](TVxLTBitmap &b) { return b.SetCanvasSize(Impossible, Impossible); }},
      {"resample", [](TVxLTBitmap &b) { return b.Resample(Impossible, Impossible); }},
      {"resample to nothing", [](TVxLTBitmap &b) { return b.Resample(0, 3); }},
      {"crop outside",
       [](TVxLTBitmap &b) {
         // The crop starts at x = 4, the right edge of the 4-wide image, so nothing of the image
         // lies inside it.
         return b.Crop({4, 0, 9, 9});
       }},
  };
  for (const auto &[name, operation] : building) {
    TVxLTBitmap bitmap;
    MakePattern(bitmap, 4, 3);
    const uint8_t *block = bitmap.Pixels()->Bits;
    EXPECT_FALSE(operation(bitmap)) << name;
    ASSERT_NE(bitmap.Pixels(), nullptr) << name;
    // An unchanged pointer shows the pixel block was not replaced.
    EXPECT_EQ(bitmap.Pixels()->Bits, block) << name;
    EXPECT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 4, 3})) << name;
    EXPECT_EQ(ColourAt(*bitmap.Pixels(), 3, 2), PatternAt(3, 2)) << name;
  }
}

TEST(LTBitmap, CropKeepsTheIntersectionAtTheOrigin) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 6, 5);
  // The crop meets the 6x5 bounds at (0, 2) to (4, 5), a 4x3 block moved to the origin, so new (x,
  // y) holds old (x, y + 2).
  ASSERT_TRUE(bitmap.Crop({-3, 2, 4, 20}));
  EXPECT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 4, 3}));
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                        [](int32_t x, int32_t y) { return PatternAt(x, y + 2); }));
}

TEST(LTBitmap, RotationsOfAThreeByTwoImage) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 3, 2);
  ASSERT_TRUE(bitmap.RotateLeft());
  // Width and height swap: 3x2 becomes 2x3.
  ASSERT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 2, 3}));
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 0, 0), PatternAt(2, 0));  // old top-right
  // new (x, y) holds old (W - 1 - y, x)
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                        [](int32_t x, int32_t y) { return PatternAt(2 - y, x); }));

  // MakePattern resizes the turned 2x3 image back to a fresh 3x2 pattern.
  MakePattern(bitmap, 3, 2);
  ASSERT_TRUE(bitmap.RotateRight());
  ASSERT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 2, 3}));
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 0, 0), PatternAt(0, 1));  // old bottom-left
  // new (x, y) holds old (y, H - 1 - x)
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                        [](int32_t x, int32_t y) { return PatternAt(y, 1 - x); }));
}

TEST(LTBitmap, LargeRotationsRoundTrip) {
  // Bigger than one tile of the rotation loop, with ragged edges.
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 131, 70);
  ASSERT_TRUE(bitmap.RotateRight());
  // Turning right, new (x, y) holds old (y, H - 1 - x); with H = 70, (69, 130) holds old (130, 0).
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 69, 130), PatternAt(130, 0));
  ASSERT_TRUE(bitmap.RotateRight());
  // Two right turns and two left turns return to the start, so every pixel must match the
  // untouched pattern.
  ASSERT_TRUE(bitmap.RotateLeft());
  ASSERT_TRUE(bitmap.RotateLeft());
  ASSERT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 131, 70}));
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(), PatternAtOrigin));
}

// The turns move pixels four bytes at a time in tiles; every pixel must
// still land where the plain definition puts it: sizes of one pixel, ragged
// tile edges on both sides, and rows without padding, where the byte after
// a row's last pixel is the next row's first.
TEST(LTBitmap, TurnsMatchThePlainDefinitionAtEverySize) {
  // Sizes come in swapped pairs and one-pixel strips; 1024 and 4 pixel rows take 3072 and 12
  // bytes, multiples of four, so those rows carry no padding.
  const TVxPoint sizes[] = {{1, 1},   {1, 7},    {7, 1},    {4, 4},    {5, 3},
                            {33, 17}, {35, 517}, {517, 35}, {1024, 4}, {4, 1024}};
  for (const TVxPoint size : sizes) {
    const int32_t w = size.X, h = size.Y;
    for (const bool left : {true, false}) {
      TVxLTBitmap bitmap;
      MakePattern(bitmap, w, h);
      ASSERT_TRUE(left ? bitmap.RotateLeft() : bitmap.RotateRight());
      // The turned image is h wide and w tall.
      ASSERT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, h, w}));
      EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                            [&](int32_t x, int32_t y) {
                              return left ? PatternAt(w - 1 - y, x) : PatternAt(y, h - 1 - x);
                            }))
          << w << "x" << h << (left ? " left" : " right");
    }
  }
}

TEST(LTBitmap, FlipsMirrorAndUndoThemselves) {
  // Width 1 mirrors onto itself; width 4 gives unpadded 12-byte rows, width 5 gives 15 bytes plus
  // one of padding.
  for (int32_t width : {1, 4, 5}) {
    TVxLTBitmap bitmap;
    MakePattern(bitmap, width, 3);
    ASSERT_TRUE(bitmap.FlipHorizontal());
    ASSERT_TRUE(bitmap.FlipVertical());
    EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(), [&](int32_t x, int32_t y) {
      // Both flips together send (x, y) to (W - 1 - x, H - 1 - y), with H = 3.
      return PatternAt(width - 1 - x, 2 - y);
    })) << width;
    // Each flip is its own inverse, so repeating both restores the pattern.
    ASSERT_TRUE(bitmap.FlipHorizontal());
    ASSERT_TRUE(bitmap.FlipVertical());
    EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(), PatternAtOrigin)) << width;
  }
}

TEST(LTBitmap, GeometryNeedsTwentyFourBitImages) {
  TVxLTBitmap bitmap;
  // A 32-bit alpha image: each geometry operation and the resample below must refuse it.
  ASSERT_TRUE(bitmap.SetSize(3, 2, PixelFormat32Alpha));
  FillPattern(*bitmap.Pixels());
  EXPECT_FALSE(bitmap.FlipHorizontal());
  EXPECT_FALSE(bitmap.FlipVertical());
  EXPECT_FALSE(bitmap.RotateLeft());
  EXPECT_FALSE(bitmap.RotateRight());
  EXPECT_FALSE(bitmap.Resample(6, 4));
  // The refusals must leave the pixels as they were.
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 0, 0), PatternAt(0, 0));
  EXPECT_FALSE(TVxLTBitmap().RotateLeft());  // no image at all
}

TEST(LTBitmap, CanvasSizeKeepsTheTopLeftOnBlack) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 3, 2);
  // Growing 3x2 to 5x4 keeps the old pixels at the top-left; the added area is zero.
  ASSERT_TRUE(bitmap.SetCanvasSize(5, 4));
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(), [](int32_t x, int32_t y) {
    return x < 3 && y < 2 ? PatternAt(x, y) : 0u;
  }));
  // Shrinking cuts from the right and bottom, so (1, 0) keeps its colour.
  ASSERT_TRUE(bitmap.SetCanvasSize(2, 1));
  EXPECT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 2, 1}));
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 1, 0), PatternAt(1, 0));
}

TEST(LTBitmap, ResampleUsesLanczosUnlessTheDraftSwitchIsOn) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 8, 6);
  TVxPixelBuffer expected(PixelFormat24, {0, 0, 5, 4});
  // The expected result comes straight from the library's Lanczos resample of the whole 8x6 image
  // into a 5x4 buffer; bitmap.Resample must match it pixel for pixel.
  Resample(expected, expected.GetBounds(), expected.GetBounds(), TLanczosResampler(),
           bitmap.BoundsRect(), *bitmap.Pixels());
  ASSERT_TRUE(bitmap.Resample(5, 4));
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                        [&](int32_t x, int32_t y) { return ColourAt(expected, x, y); }));

  MakePattern(bitmap, 8, 6);
  SetDraftResampling(true);
  // The result is stored so the global draft switch is turned off again even if the resample fails
  // and the assert ends the test.
  const bool ok = bitmap.Resample(4, 3);
  SetDraftResampling(false);
  ASSERT_TRUE(ok);
  // Draft halving from 8x6 to 4x3 takes source pixel (2x, 2y) for each target pixel, with no
  // blending.
  EXPECT_TRUE(EachPixel(*bitmap.Pixels(), bitmap.BoundsRect(),
                        [](int32_t x, int32_t y) { return PatternAt(2 * x, 2 * y); }));
}

TEST(LTBitmap, BuffersAndClonesCarryThePixels) {
  // A 4x3 buffer whose corner sits at (10, 20); the bitmap takes it at the origin, so (0, 0) holds
  // the pattern at (10, 20).
  TVxPixelBuffer buffer(PixelFormat24, {10, 20, 14, 23});  // not at the origin
  FillPattern(buffer);
  TVxLTBitmap bitmap;
  ASSERT_TRUE(bitmap.AssignFromBuffer(buffer));
  EXPECT_EQ(bitmap.BoundsRect(), (TVxRect{0, 0, 4, 3}));
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 0, 0), PatternAt(10, 20));
  EXPECT_EQ(ColourAt(*bitmap.Pixels(), 3, 2), PatternAt(13, 22));

  const std::unique_ptr<TVxLTBitmap> clone = bitmap.Clone();
  ASSERT_NE(clone, nullptr);
  // The clone has its own pixel block, so discarding the original must not touch it.
  ASSERT_NE(clone->Pixels()->Bits, bitmap.Pixels()->Bits);
  bitmap.Discard();

  TVxPixelBuffer back;
  ASSERT_TRUE(clone->CopyToBuffer(back));
  EXPECT_EQ(back.GetBounds(), (TVxRect{0, 0, 4, 3}));
  EXPECT_EQ(back.Format, PixelFormat24);
  EXPECT_TRUE(EachPixel(back, back.GetBounds(),
                        [](int32_t x, int32_t y) { return PatternAt(x + 10, y + 20); }));
  // Cloning an empty bitmap still yields an object.
  ASSERT_NE(TVxLTBitmap().Clone(), nullptr);
}

// The parameter is the target's pixel format.
class DrawTest : public ::testing::TestWithParam<int32_t> {};

// Draws onto a target pre-filled with a marker so untouched pixels show.
TEST_P(DrawTest, StretchesNearestPixelsInsideTheClip) {
  const int32_t format = GetParam();
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 4, 4);
  TVxPixelBuffer target(format, {-2, -2, 14, 14});
  // Every byte is 0x11, so untouched pixels read Marker and, in 32-bit targets, alpha 0x11.
  std::memset(target.Bits, 0x11, static_cast<size_t>(target.Stride) * target.Height);
  constexpr uint32_t Marker = 0x111111;

  // 2:1 zoom of the image's (1, 1, 4, 3) part onto (0, 0, 6, 4), clipped.
  const TVxRect source{1, 1, 4, 3}, clip{1, -5, 5, 3};
  // The 3x2 source fills 6x4, two target pixels per source pixel each way; the clip meets the
  // destination at (1, 0) to (5, 3), so painted (4, 2) takes source (1 + 2, 1 + 1) = (3, 2).
  ASSERT_TRUE(bitmap.Draw(target, {0, 0, 6, 4}, &source, &clip));
  for (int32_t y = -2; y < 14; ++y)
    for (int32_t x = -2; x < 14; ++x) {
      const bool painted = x >= 1 && x < 5 && y >= 0 && y < 3;
      const uint32_t want = painted ? PatternAt(1 + x / 2, 1 + y / 2) : Marker;
      ASSERT_EQ(ColourAt(target, x, y), want) << x << "," << y;
      if (format == PixelFormat32Alpha) {
        // Painted pixels get full alpha.
        ASSERT_EQ(target.PixelAddress(x, y)[3], painted ? 0xFF : 0x11) << x << "," << y;
      }
    }

  // 1:2 takes the pixel under each destination centre; the target clips the rest.
  ASSERT_TRUE(bitmap.Draw(target, {12, -3, 14, -1}));
  EXPECT_EQ(ColourAt(target, 12, -2), PatternAt(1, 3));
  EXPECT_EQ(ColourAt(target, 13, -2), PatternAt(3, 3));
}

TEST_P(DrawTest, LeavesPixelsWithoutSourceAlone) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 3, 3);
  TVxPixelBuffer target(GetParam(), {0, 0, 5, 5});
  // The 5x5 source onto the 5x5 target is one to one, so target (x, y) shows image (x - 1, y - 1)
  // and the border keeps the target's zeroes.
  const TVxRect source{-1, -1, 4, 4};  // one pixel of nothing around the image
  ASSERT_TRUE(bitmap.Draw(target, target.GetBounds(), &source));
  EXPECT_TRUE(EachPixel(target, target.GetBounds(), [](int32_t x, int32_t y) {
    const bool inside = x >= 1 && x < 4 && y >= 1 && y < 4;
    return inside ? PatternAt(x - 1, y - 1) : 0u;
  }));
}

TEST_P(DrawTest, OneToOneCopiesLongRowsExactly) {
  TVxLTBitmap bitmap;
  MakePattern(bitmap, 601, 2);  // longer than the row chunks of the copy
  TVxPixelBuffer target(GetParam(), {0, 0, 600, 2});
  // Starting the source at x = 1 makes target (x, y) show image (x + 1, y).
  const TVxRect source{1, 0, 601, 2};
  ASSERT_TRUE(bitmap.Draw(target, target.GetBounds(), &source));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 600; ++x) {
      ASSERT_EQ(ColourAt(target, x, y), PatternAt(x + 1, y)) << x << "," << y;
      if (GetParam() == PixelFormat32Alpha) {
        ASSERT_EQ(target.PixelAddress(x, y)[3], 0xFF);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, DrawTest, ::testing::Values(PixelFormat24, PixelFormat32Alpha));

TEST(LTBitmap, DrawRefusesWhatItCannotPaint) {
  TVxLTBitmap bitmap;
  TVxPixelBuffer target(PixelFormat24, {0, 0, 4, 4});
  EXPECT_FALSE(bitmap.Draw(target, target.GetBounds()));  // no image
  MakePattern(bitmap, 2, 2);
  TVxPixelBuffer grey(0x0001, {0, 0, 4, 4});
  EXPECT_FALSE(bitmap.Draw(grey, grey.GetBounds()));
  // A zero-width destination paints nothing yet succeeds.
  EXPECT_TRUE(bitmap.Draw(target, {3, 3, 3, 9}));  // nothing to paint is no failure
}

// Records the destination, the image's bottom-right colour and the number of calls; Result sets
// what PrintImage returns, so Print's answer can be traced to the target.
struct FakePrinter : IVxPrintTarget {
  bool Result = true;
  TVxRect Dest;
  uint32_t Corner = 0;
  int32_t Calls = 0;
  bool PrintImage(const TVxPixels &image, const TVxRect &dest) override {
    ++Calls;
    Dest = dest;
    Corner = ColourAt(image, image.Width - 1, image.Height - 1);
    return Result;
  }
};

TEST(LTBitmap, PrintHandsTheWholeImageToTheTarget) {
  TVxLTBitmap bitmap;
  FakePrinter printer;
  // An empty bitmap fails without reaching the target.
  EXPECT_FALSE(bitmap.Print(printer, {0, 0, 10, 10}));
  EXPECT_EQ(printer.Calls, 0);
  MakePattern(bitmap, 7, 5);
  EXPECT_TRUE(bitmap.Print(printer, {100, 200, 800, 700}));
  EXPECT_EQ(printer.Dest, (TVxRect{100, 200, 800, 700}));
  // The bottom-right pixel of the 7x5 image is (6, 4), showing the whole image was handed over.
  EXPECT_EQ(printer.Corner, PatternAt(6, 4));
  printer.Result = false;
  // The target's failure becomes Print's result.
  EXPECT_FALSE(bitmap.Print(printer, {0, 0, 1, 1}));
}

}  // namespace
