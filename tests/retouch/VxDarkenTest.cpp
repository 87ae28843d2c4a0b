/*
 * Checks the darkening of a rectangle of pixels against c - ((c * amount) >> 8) on each colour
 * byte, for every instruction set that AvailableRetouchCodes offers. Every case compares each byte
 * of a whole 67 x 13 buffer. Bytes outside the rectangle and the alpha byte must stay as they
 * were, and amounts beyond the range must act as the limit.
 */
#include "retouch/VxDarken.h"

#include <gtest/gtest.h>

#include "imaging/VxPixels.h"
#include "retouch/RetouchTestImages.h"

namespace {

// Every byte value in every channel, alpha included, at odd widths and
// offsets so that the word and vector passes meet their tails.
void FillAllBytes(TVxPixelBuffer &buffer, int32_t format, const TVxRect &bounds) {
  // The buffer is sized first, since PixelAddress and BytesPerPixel below depend on its format and
  // bounds.
  buffer.SetFormatAndBounds(format, bounds);
  uint32_t n = 0;
  for (int32_t y = bounds.Top; y < bounds.Bottom; ++y) {
    uint8_t *p = buffer.PixelAddress(bounds.Left, y);
    for (int32_t i = 0; i < bounds.Width() * buffer.BytesPerPixel; ++i, ++n)
      p[i] = static_cast<uint8_t>(n * 7 + (n >> 8));
  }
}

TEST(Darken, EveryInstructionSetGivesTheFormulasBytesAndKeepsAlpha) {
  const struct {
    int32_t Format;
    TVxRect Rect;
    int32_t Amount;
  } cases[] = {
      {PixelFormat32Alpha, {3, 2, 40, 9}, CropShadeAmount},
      {PixelFormat32Alpha, {0, 0, 67, 13}, CropShadeAmount},
      {PixelFormat32Alpha, {5, 1, 6, 2}, CropShadeAmount},
      {PixelFormat32Alpha, {-10, -10, 20, 5}, 256},  // cut to the surface
      {PixelFormat32Alpha, {0, 0, 67, 13}, 1},
      {PixelFormat24, {1, 1, 33, 12}, CropShadeAmount},
  };
  for (TRetouchCode code : AvailableRetouchCodes()) {
    for (const auto &c : cases) {
      TVxPixelBuffer pixels, before;
      FillAllBytes(pixels, c.Format, {0, 0, 67, 13});
      FillAllBytes(before, c.Format, {0, 0, 67, 13});
      DarkenPixelsWith(code, pixels, c.Rect, c.Amount);
      // The {-10, -10, 20, 5} case clips to {0, 0, 20, 5} here, so nothing outside the surface is
      // expected to change.
      const TVxRect inside = IntersectRect(c.Rect, pixels.GetBounds());
      for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 67; ++x)
          for (int32_t ch = 0; ch < pixels.BytesPerPixel; ++ch) {
            const int c0 = before.PixelAddress(x, y)[ch];
            // Only the first three channels inside the clipped rectangle change. With amount 256,
            // a byte of 200 drops to 200 - 200 = 0. Amount 1 leaves every byte as it was, because
            // (c * 1) >> 8 is 0 for any byte.
            const int expected = inside.Contains(x, y) && ch < 3 ? c0 - ((c0 * c.Amount) >> 8) : c0;
            ASSERT_EQ(pixels.PixelAddress(x, y)[ch], expected)
                << "set " << static_cast<int>(code) << " amount " << c.Amount << " at " << x << ", "
                << y << " channel " << ch;
          }
    }
  }
}

// An amount of 1000 must darken exactly as 256 does, which by the formula takes every colour byte
// to 0. The 36 bytes compared per row are 9 pixels of 4 bytes.
TEST(Darken, AmountsOutsideTheRangeAreHeldToIt) {
  TVxPixelBuffer pixels, limit;
  FillAllBytes(pixels, PixelFormat32Alpha, {0, 0, 9, 3});
  FillAllBytes(limit, PixelFormat32Alpha, {0, 0, 9, 3});
  DarkenPixels(pixels, {0, 0, 9, 3}, 1000);
  DarkenPixels(limit, {0, 0, 9, 3}, 256);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t i = 0; i < 36; ++i)
      EXPECT_EQ(pixels.PixelAddress(0, y)[i], limit.PixelAddress(0, y)[i]);
}

}  // namespace
