/*
 * Checks the text blend against a pixel-by-pixel reading of its definition. The cases cover both
 * colour modes, both mirrorings and rectangles that overhang the image, and a further test checks
 * where the inverse switches over at full coverage. Further tests check that a mirrored draw is
 * the exact mirror of a plain one and that StretchCoverage picks the source sample under each
 * destination pixel's centre, returning an empty mask for zero sizes. SwapRedBlue is checked to
 * trade the low and high bytes. Shared helpers build repeatable coverage masks and flatten images
 * to their pixel bytes.
 */
#include "retouch/VxTextBlend.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/VxColour.h"
#include "imaging/VxPixels.h"
#include "retouch/RetouchTestImages.h"

namespace {

// A mask of pseudo-random coverage with the ends 0 and 255 among it, so
// that the skipped, the replaced and the blended pixels all occur.
void FillCoverage(TVxPixelMask &mask, int32_t width, int32_t height, uint32_t seed) {
  // Data is then indexed as width × height contiguous bytes, row by row, the same layout
  // LiteralBlend reads with mask.Width as the row length.
  mask.SetBounds(0, 0, width, height);
  uint32_t state = seed;
  for (int32_t i = 0; i < width * height; ++i) {
    // A linear congruential step: the same seed always gives the same mask, so a failing case
    // repeats exactly.
    state = state * 1664525u + 1013904223u;
    // The high byte is taken because the low bits of a power-of-two-modulus generator cycle with
    // short periods.
    const uint8_t v = static_cast<uint8_t>(state >> 24);
    // For example, v = 30 gives 0, v = 220 gives 255 and v = 100 stays 100, so about 16% of pixels
    // fall at each end.
    mask.Data[i] = v < 40 ? 0 : (v > 215 ? 255 : v);
  }
}

// The lettering as the definition reads, one pixel at a time.
void LiteralBlend(TVxPixels &image, const TVxPixelMask &mask, const TVxTextPaint &paint) {
  const TVxRect &r = paint.Rect;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      // Pixels outside the image are skipped, but the mask index below still follows the unclipped
      // rectangle, so clipping never shifts the lettering.
      if (!image.GetBounds().Contains(x, y)) continue;
      // Mirroring reads the mask from the far end: with Top 2 and Bottom 19, y = 2 reads row 16
      // when MirrorY is set and row 0 otherwise.
      const int32_t row = paint.MirrorY ? r.Bottom - y - 1 : y - r.Top;
      const int32_t column = paint.MirrorX ? r.Right - x - 1 : x - r.Left;
      const int32_t a = mask.Data[row * mask.Width + column];
      uint8_t *p = image.PixelAddress(x, y);
      uint32_t colour = paint.Colour;
      // Inverted mode ignores paint.Colour and takes, per pixel, the inverse of that pixel's own
      // channels.
      if (paint.ColourMode == TextColourInverted) {
        const auto inverse = [&paint](int c) -> uint32_t {
          // With MaxInverse each channel goes to the far end: 0 to 127 become 255, and 128 to 255
          // become 0.
          if (paint.MaxInverse) return c < 128 ? 255 : 0;
          return static_cast<uint32_t>(255 - c);
        };
        // p[2] goes to the high byte and p[0] to the low one, the same layout as paint.Colour.
        colour = inverse(p[2]) << 16 | inverse(p[1]) << 8 | inverse(p[0]);
      }
      BlendColour(p, a, colour);
    }
}

// Copies Width × 3 bytes from each row, leaving out stride padding, so two buffers compare by
// pixels alone.
std::vector<uint8_t> Bytes(const TVxPixels &pixels) {
  std::vector<uint8_t> bytes;
  for (int32_t y = pixels.Top; y < pixels.Top + pixels.Height; ++y) {
    const uint8_t *row = pixels.PixelAddress(pixels.Left, y);
    bytes.insert(bytes.end(), row, row + pixels.Width * 3);
  }
  return bytes;
}

TEST(TextBlend, EveryModeMirrorAndClipGivesTheDefinitionsBytes) {
  const struct {
    TVxRect Rect;
    bool MirrorX, MirrorY;
    int32_t Mode;
    bool MaxInverse;
    uint32_t Colour;
  } cases[] = {
      {{3, 2, 40, 19}, false, false, TextColourSelected, false, 0xC03010},
      {{3, 2, 40, 19}, true, false, TextColourSelected, false, 0x00FF80},
      {{3, 2, 40, 19}, false, true, TextColourInverted, false, 0},
      {{3, 2, 40, 19}, true, true, TextColourInverted, true, 0},
      // Partly outside the image on every side: only the inside is drawn.
      {{-7, -5, 70, 30}, true, false, TextColourSelected, false, 0xFFFFFF},
      {{-7, -5, 70, 30}, false, true, TextColourInverted, true, 0},
      {{50, 20, 90, 40}, false, false, TextColourSelected, false, 0x123456},
      {{0, 0, 1, 1}, false, false, TextColourInverted, false, 0},
  };
  for (const auto &c : cases) {
    TVxPixelMask mask;
    // The mask has the rectangle's size, not the image's, so the overhanging cases index mask
    // columns and rows that lie outside the image.
    FillCoverage(mask, c.Rect.Width(), c.Rect.Height(), 7);
    TVxPixelBuffer image, expected;
    // Both images start from the same noise seed, so any byte that differs was written differently
    // by the two blends.
    FillNoise(image, {0, 0, 61, 23}, 3);
    FillNoise(expected, {0, 0, 61, 23}, 3);
    const TVxTextPaint paint{c.Rect, c.MirrorX, c.MirrorY, c.Mode, c.Colour, c.MaxInverse};
    BlendTextMask(image, mask, paint);
    LiteralBlend(expected, mask, paint);
    EXPECT_EQ(Bytes(image), Bytes(expected))
        << c.Rect.Left << "," << c.Rect.Top << " mirror " << c.MirrorX << c.MirrorY << " mode "
        << c.Mode << " max " << c.MaxInverse;
  }
}

TEST(TextBlend, FullCoverageInverseTakesTheEndsAtTheMiddle) {
  const struct {
    uint8_t Grey;
    bool MaxInverse;
    uint8_t Result;
  } cases[] = {
      {127, true, 255},  {128, true, 0},    {0, true, 255},  {255, true, 0},
      {127, false, 128}, {128, false, 127}, {0, false, 255},
  };
  for (const auto &c : cases) {
    TVxPixelBuffer image(PixelFormat24, {0, 0, 1, 1});
    uint8_t *p = image.PixelAddress(0, 0);
    p[0] = p[1] = p[2] = c.Grey;
    TVxPixelMask mask;
    mask.SetBounds(0, 0, 1, 1);
    mask.Data[0] = 255;
    // At coverage 255 the result is the inverse itself: grey 127 gives 128 plainly and 255 with
    // MaxInverse, and grey 128 gives 127 and 0.
    BlendTextMask(image, mask, {{0, 0, 1, 1}, false, false, TextColourInverted, 0, c.MaxInverse});
    EXPECT_EQ(p[0], c.Result) << int(c.Grey) << " max " << c.MaxInverse;
    EXPECT_EQ(p[2], c.Result) << int(c.Grey) << " max " << c.MaxInverse;
  }
}

TEST(TextBlend, AMirroredRectangleHoldsTheExactMirrorImage) {
  TVxPixelMask mask;
  FillCoverage(mask, 31, 9, 11);
  const TVxRect rect{0, 0, 31, 9};
  const auto draw = [&](bool mx, bool my) {
    TVxPixelBuffer image(PixelFormat24, rect);
    // The vector is only a supply of 255s; each row copies just 31 × 3 bytes of it, leaving any
    // padding alone.
    std::vector<uint8_t> white(static_cast<size_t>(image.Stride) * 9, 255);
    for (int32_t y = 0; y < 9; ++y) std::copy_n(white.data(), 31 * 3, image.PixelAddress(0, y));
    BlendTextMask(image, mask, {rect, mx, my, TextColourSelected, 0x204060, false});
    std::vector<uint32_t> colours;
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 31; ++x) {
        const uint8_t *p = image.PixelAddress(x, y);
        // Packed with p[0] low; only equality between draws is compared, so the channel order does
        // not matter here.
        colours.push_back(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
      }
    return colours;
  };
  const std::vector<uint32_t> plain = draw(false, false);
  const std::vector<uint32_t> x = draw(true, false), y = draw(false, true), xy = draw(true, true);
  for (int32_t j = 0; j < 9; ++j)
    for (int32_t i = 0; i < 31; ++i) {
      const auto at = [](const std::vector<uint32_t> &v, int32_t ii, int32_t jj) {
        return v[static_cast<size_t>(jj * 31 + ii)];
      };
      // Column i of the X-mirrored draw must equal column 30 − i of the plain one, and row j of
      // the Y-mirrored draw row 8 − j.
      ASSERT_EQ(at(x, i, j), at(plain, 30 - i, j)) << i << "," << j;
      ASSERT_EQ(at(y, i, j), at(plain, i, 8 - j)) << i << "," << j;
      ASSERT_EQ(at(xy, i, j), at(plain, 30 - i, 8 - j)) << i << "," << j;
    }
}

TEST(TextBlend, StretchTakesTheSampleUnderEachPixelsCentre) {
  // Source 4 x 2, coverage = 10 × column + 100 × row.
  const int32_t stride = 6;  // padded rows must not be read as pixels
  // Padding holds 99, a value no sample has, so reading it would show in the result.
  std::vector<uint8_t> source(stride * 2, 99);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x)
      source[static_cast<size_t>(y * stride + x)] = static_cast<uint8_t>(10 * x + 100 * y);
  const struct {
    int32_t Width, Height;
    std::vector<uint8_t> Expected;
  } cases[] = {
      {4, 2, {0, 10, 20, 30, 100, 110, 120, 130}},
      {8, 1, {100, 100, 110, 110, 120, 120, 130, 130}},
      {2, 2, {10, 30, 110, 130}},
      {3, 4, {0, 20, 30, 0, 20, 30, 100, 120, 130, 100, 120, 130}},
      {1, 1, {120}},
  };
  for (const auto &c : cases) {
    TVxPixelMask mask;
    // Each destination centre maps back proportionally: for 3 × 4, column centres 0.5, 1.5 and 2.5
    // map to 0.67, 2 and 3.33, giving columns 0, 2 and 3, and row centres map to 0.25, 0.75, 1.25
    // and 1.75, giving rows 0, 0, 1 and 1.
    StretchCoverage(source.data(), 4, 2, stride, c.Width, c.Height, mask);
    ASSERT_EQ(mask.Width, c.Width);
    ASSERT_EQ(mask.Height, c.Height);
    EXPECT_EQ(std::vector<uint8_t>(mask.Data, mask.Data + c.Width * c.Height), c.Expected)
        << c.Width << " x " << c.Height;
  }
  // Nothing to stretch, or nowhere to: an empty mask, which draws nothing.
  TVxPixelMask mask;
  StretchCoverage(source.data(), 0, 2, stride, 5, 5, mask);
  EXPECT_EQ(mask.Data, nullptr);
  StretchCoverage(source.data(), 4, 2, stride, 0, 5, mask);
  EXPECT_EQ(mask.Data, nullptr);
  TVxPixelBuffer image, before;
  FillNoise(image, {0, 0, 5, 5}, 1);
  FillNoise(before, {0, 0, 5, 5}, 1);
  // The paint rectangle is 5 × 5 but the mask is empty, so the noise must come out unchanged.
  BlendTextMask(image, mask, {{0, 0, 5, 5}, false, false, TextColourSelected, 0, false});
  EXPECT_EQ(Bytes(image), Bytes(before));
}

TEST(TextBlend, ColourValuesWithRedLowSwapToThePixelOrder) {
  // Only the low and high bytes trade places; green stays, and swapping twice gives the value
  // back.
  EXPECT_EQ(SwapRedBlue(0x0000FFu), 0xFF0000u);
  EXPECT_EQ(SwapRedBlue(0x123456u), 0x563412u);
  EXPECT_EQ(SwapRedBlue(SwapRedBlue(0xA0B0C0u)), 0xA0B0C0u);
}

}  // namespace
