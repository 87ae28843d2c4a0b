/*
 * Stretches the coverage bytes by nearest sample and blends them into a 24-bit image.
 * StretchCoverage must size the mask to paint.Rect first, because BlendTextMask draws nothing when
 * the sizes differ. The blend walks only the part of the rectangle inside the image and reads the
 * mask forwards or backwards on each axis for mirroring. It copies the colour at full coverage and
 * mixes it by coverage elsewhere.
 */
#include "retouch/VxTextBlend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The inverse of one channel.
inline uint8_t Inverse(uint8_t c, bool maxInverse) {
  if (maxInverse) return c < 128 ? 255 : 0;
  return static_cast<uint8_t>(255 - c);
}

// Moves p towards c by a / 256 of the gap: p = 0, c = 255 and a = 128 give 32640 >> 8 = 127.
inline void BlendChannel(uint8_t &p, int32_t a, uint8_t c) {
  // The shift is arithmetic: a negative difference rounds towards minus infinity.
  p = static_cast<uint8_t>(p + ((a * (c - p)) >> 8));
}

}  // namespace

void StretchCoverage(const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                     int32_t sourceStride, int32_t width, int32_t height, TVxPixelMask &mask) {
  if (!source || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) {
    mask.SetBounds(0, 0, 0, 0);
    return;
  }
  if (mask.Left != 0 || mask.Top != 0 || mask.Width != width || mask.Height != height)
    mask.SetBounds(0, 0, width, height);
  // Each column's source index is computed once and shared by every row.
  std::vector<int32_t> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x)
    columns[static_cast<size_t>(x)] = StretchSource(x, width, sourceWidth);
  // Starting at −1 makes the first row always gather, so the copy below always has a previous row.
  int32_t lastRow = -1;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t *out = mask.Data + static_cast<ptrdiff_t>(y) * width;
    const int32_t row = StretchSource(y, height, sourceHeight);
    // A stretched-up row repeats its neighbour: one copy instead of a gather.
    if (row == lastRow) {
      std::memcpy(out, out - width, static_cast<size_t>(width));
      continue;
    }
    lastRow = row;
    const uint8_t *in = source + static_cast<ptrdiff_t>(row) * sourceStride;
    for (int32_t x = 0; x < width; ++x) out[x] = in[columns[static_cast<size_t>(x)]];
  }
}

void BlendTextMask(TVxPixels &image, const TVxPixelMask &mask, const TVxTextPaint &paint) {
  const TVxRect &r = paint.Rect;
  if (!mask.Data || mask.Width != r.Width() || mask.Height != r.Height()) return;
  if (image.BytesPerPixel != 3) return;
  const TVxRect area = IntersectRect(r, image.GetBounds());
  if (area.IsEmpty()) return;
  const uint8_t colour[3] = {static_cast<uint8_t>(paint.Colour & 0xFF),
                             static_cast<uint8_t>((paint.Colour >> 8) & 0xFF),
                             static_cast<uint8_t>((paint.Colour >> 16) & 0xFF)};
  const bool inverted = paint.ColourMode == TextColourInverted;
  // The mask column of each image column is the same on every row, and a
  // mirrored one runs backwards: a step of −1 instead of +1.
  const int32_t firstColumn = paint.MirrorX ? r.Right - area.Left - 1 : area.Left - r.Left;
  const int32_t step = paint.MirrorX ? -1 : 1;
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    const int32_t maskRow = paint.MirrorY ? r.Bottom - y - 1 : y - r.Top;
    const uint8_t *coverage = mask.Data + static_cast<ptrdiff_t>(maskRow) * mask.Width;
    uint8_t *p = image.PixelAddress(area.Left, y);
    int32_t column = firstColumn;
    for (int32_t x = area.Left; x < area.Right; ++x, column += step, p += 3) {
      const int32_t alpha = coverage[column];
      if (alpha == 0) continue;
      uint8_t c[3] = {colour[0], colour[1], colour[2]};
      if (inverted)
        for (int i = 0; i < 3; ++i) c[i] = Inverse(p[i], paint.MaxInverse);
      // Full coverage is copied, because the blend with a = 255, p = 0 and c = 255 would stop at
      // 65025 >> 8 = 254.
      if (alpha == 255) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        continue;
      }
      for (int i = 0; i < 3; ++i) BlendChannel(p[i], alpha, c[i]);
    }
  }
}
