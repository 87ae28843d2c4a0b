/*
 * Keeps a three-byte copy of an image with a narrow and a wide box blur of it, and turns them into
 * band pixels for the brush blends. ComputeWith resizes all three arrays when the size changes,
 * then tries CopyAndBlurTwiceWith; when that returns false, it copies the rows and runs each blur
 * separately. StaleLevel decides whether the source is copied again. BandPixel reads the arrays
 * relative to Left and Top.
 */
#include "retouch/VxFrequencyRange.h"

#include <cstring>
#include <stdexcept>

#include "base/VxRowBands.h"
#include "retouch/VxBrushBlends.h"

namespace {

// Packs rows [first, end), counted from the buffer's top, into source at three bytes a pixel,
// keeping only the first three bytes of wider pixels.
void CopyRows(const TVxPixels &buffer, uint8_t *source, int32_t width, int32_t first, int32_t end) {
  size_t rowBytes = static_cast<size_t>(width) * 3;
  for (int32_t y = first; y < end; ++y) {
    const uint8_t *p = buffer.PixelAddress(buffer.Left, buffer.Top + y);
    uint8_t *q = source + static_cast<size_t>(y) * rowBytes;
    if (buffer.BytesPerPixel == 3) {
      std::memcpy(q, p, rowBytes);
      continue;
    }
    for (int32_t x = 0; x < width; ++x, p += buffer.BytesPerPixel, q += 3) {
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
}

}  // namespace

void TFrequencyRange::Compute(const TVxPixels &buffer, int32_t radiusA, int32_t radiusB,
                              const TVxProgressFn &progress) {
  ComputeWith(BestRetouchCode(), buffer, radiusA, radiusB, progress);
}

void TFrequencyRange::ComputeWith(TRetouchCode code, const TVxPixels &buffer, int32_t radiusA,
                                  int32_t radiusB, const TVxProgressFn &progress) {
  // An empty buffer passes even without bits and leaves all three arrays empty.
  if (buffer.Width > 0 && buffer.Height > 0 &&
      (buffer.Bits == nullptr || buffer.BytesPerPixel < 3)) {
    throw std::invalid_argument("band decomposition needs a buffer of three bytes a pixel");
  }
  // A new size discards the old copy, so the level is raised to 2 and the source is copied again.
  if (buffer.Width != Width || buffer.Height != Height) {
    Width = std::max(buffer.Width, 0);
    Height = std::max(buffer.Height, 0);
    size_t bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
    Source.assign(bytes, 0);
    NarrowBlur.assign(bytes, 0);
    WideBlur.assign(bytes, 0);
    Invalidate(2);
  }
  Left = buffer.Left;
  Top = buffer.Top;
  int64_t total = 2 * static_cast<int64_t>(Height);
  // One sweep where it can be had: the blurs read the buffer itself when the
  // copy is renewed.
  const bool copy = StaleLevel > 1;
  TBlurSource rows = copy ? TBlurSource{buffer.PixelAddress(buffer.Left, buffer.Top),
                                        static_cast<ptrdiff_t>(buffer.Stride), buffer.BytesPerPixel}
                          : TBlurSource{Source.data(), static_cast<ptrdiff_t>(Width) * 3, 3};
  // False means this route was not taken. Its callback counts rows with both blurs done, hence 2 *
  // done.
  if (CopyAndBlurTwiceWith(code, rows, Width, Height, radiusA, radiusB,
                           copy ? Source.data() : nullptr, NarrowBlur.data(), WideBlur.data(),
                           [&](int32_t done) {
                             if (progress) progress(2 * int64_t{done}, total);
                           })) {
    StaleLevel = 0;
    return;
  }
  if (copy) {
    SplitRows(Height, Width,
              [&](int32_t first, int32_t end, const std::function<void(int32_t)> &) {
                CopyRows(buffer, Source.data(), Width, first, end);
              },
              {});
  }
  // The narrow blur reports 0 to Height, and the wide one Height to 2 * Height.
  auto report = [&](int64_t base) {
    return [&progress, base, total](int32_t rows) {
      if (progress) progress(base + rows, total);
    };
  };
  BoxBlurBGRWith(code, Source.data(), NarrowBlur.data(), Width, Height, radiusA, report(0));
  BoxBlurBGRWith(code, Source.data(), WideBlur.data(), Width, Height, radiusB, report(Height));
  StaleLevel = 0;
}

TVxBGR TFrequencyRange::BandPixel(int32_t x, int32_t y, bool removeBand) const {
  // Nothing checks bounds here, so (x, y) must lie inside GetBounds().
  size_t i =
      (static_cast<size_t>(y - Top) * static_cast<size_t>(Width) + static_cast<size_t>(x - Left)) *
      3;
  // Example for one channel: source 100, narrow 90 and wide 80 give 100 - 90 + 80 = 90 when
  // removing the band, and 100 + 90 - 80 = 110 when adding it.
  int32_t sign = removeBand ? 1 : -1;
  uint8_t out[3];
  for (size_t ch = 0; ch < 3; ++ch) {
    int32_t v = Source[i + ch] - sign * NarrowBlur[i + ch] + sign * WideBlur[i + ch];
    out[ch] = static_cast<uint8_t>(std::clamp(v, 0, 255));
  }
  return {out[0], out[1], out[2]};
}

void BlendBandsInRect(const TFrequencyRange &bands, bool removeBand, const TVxPixels &backup,
                      const TVxPixelMask &coverage, const TVxRect &rect, const TVxPixels &image) {
  // Clipping to the decomposition's bounds keeps every BandPixel call inside its arrays.
  BlendTowardsInRect(backup, coverage, IntersectRect(rect, bands.GetBounds()), image,
                     [&](int32_t x, int32_t y) { return bands.BandPixel(x, y, removeBand); });
}
