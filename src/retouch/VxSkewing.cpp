/*
 * Carries out the deformation strokes. BuildSkewBrush caches one brush's weights. WarpStep and
 * BloatStep each turn a dab into a per-pixel addition and pass it to DisplaceArea. DisplaceArea
 * clips the dab to the mask, makes the field's tiles exist, adds to each displacement and
 * refetches that pixel from the snapshot by nearest neighbour. RenderQuality later splits a
 * rectangle into row bands and refetches each displaced pixel with Hermite weights over the same
 * field and snapshot.
 */
#include "retouch/VxSkewing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/VxRowBands.h"
#include "retouch/VxRadialFilters.h"

namespace {

// The cap on a bloat drag's strength in pixels, and also its divisor: a drag that grows from 0 to
// 100 adds the template exactly once in total.
constexpr double MaxStrength = 100.0;

int32_t Clamp32(double v, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

// v rounded to the nearest whole number, halves to even, as an integer: the
// float sum with 1.5 * 2^23 rounds exactly as nearbyint does in the default
// rounding mode, without a library call per pixel. Beyond any image's size
// the value is only held there.
[[gnu::always_inline]] inline int32_t RoundToPixel(float v) {
  constexpr float Limit = 4194304.0f;   // 2^22
  constexpr float Magic = 12582912.0f;  // 1.5 * 2^23
  // Clamping to 2^22 keeps v + Magic between 2^23 and 2^24, where floats are exactly the whole
  // numbers, so the sum itself rounds. For example, 2.5 gives 12582914.5, which rounds to the even
  // 12582914, so the result is 2; 3.5 gives 4.
  v = std::clamp(v, -Limit, Limit);
  return static_cast<int32_t>((v + Magic) - Magic);
}

// The snapshot pixel a displaced pixel shows when fetched by nearest neighbour.
[[gnu::always_inline]] inline const uint8_t *FastSource(const TVxPixels &snapshot, int32_t x,
                                                        int32_t y, TDelta d) {
  // Clamping to the snapshot's edges makes a displacement that points off the image fetch the
  // nearest edge pixel.
  const int32_t sx =
      std::clamp(x + RoundToPixel(d.X), snapshot.Left, snapshot.Left + snapshot.Width - 1);
  const int32_t sy =
      std::clamp(y + RoundToPixel(d.Y), snapshot.Top, snapshot.Top + snapshot.Height - 1);
  return snapshot.PixelAddress(sx, sy);
}

void CopyPixel(uint8_t *to, const uint8_t *from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// The loop rectangle of a step: rect without its last column and row, and
// only where the brush index (x + offsetX, y + offsetY) lies in the brush.
TVxRect StepArea(const TVxRect &rect, int32_t size, int32_t offsetX, int32_t offsetY) {
  // The offset is h − cur, so for size 5 and cur.X = 10 it is −8, and x runs over 8..12, which are
  // brush indexes 0..4.
  return IntersectRect({rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1},
                       {-offsetX, -offsetY, size - offsetX, size - offsetY});
}

// Adds weight(i, j) to the displacement of every pixel of area under the
// mask (moved by maskShift) and fetches it again.
template <class TAdd>
bool DisplaceArea(const TVxRect &area, const TVxPixelMask &mask, TVxPoint maskShift,
                  TDeltaMatrix &field, const TVxPixels &snapshot, const TVxPixels &image,
                  TVxRect &changed, TAdd &&add) {
  // Warp passes no shift; bloat passes down − cur, which moves a mask placed around cur onto the
  // dab at down. changed is cleared first, so every early return reports nothing written.
  const TVxRect r = IntersectRect(area, mask.GetBounds().Offset(maskShift.X, maskShift.Y));
  changed = {};
  if (r.IsEmpty() || !mask.Data) return true;
  // Touch makes the tiles under r exist before any span is taken; when it fails, no pixel has been
  // written yet.
  if (!field.Touch(r)) return false;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const uint8_t *m = mask.Data + static_cast<ptrdiff_t>(y - maskShift.Y - mask.Top) * mask.Width;
    const int32_t maskLeft = mask.Left + maskShift.X;
    uint8_t *out = image.PixelAddress(r.Left, y);
    for (int32_t x = r.Left; x < r.Right;) {
      // Span gives contiguous deltas only within one tile, so each run stops at the next tile
      // boundary. With a shift of 4, x = 19 runs to 32 or to r.Right, whichever comes first.
      const int32_t end =
          std::min(r.Right, ((x >> TDeltaMatrix::TileShift) + 1) << TDeltaMatrix::TileShift);
      TDelta *d = field.Span(x, y);
      for (; x < end; ++x, ++d, out += 3) {
        if (m[x - maskLeft] == 0) continue;
        add(x, y, *d);
        CopyPixel(out, FastSource(snapshot, x, y, *d));
      }
    }
  }
  changed = r;
  return true;
}

}  // namespace

// Profile is cos(π/2 · r / c) with c = Size / 2, zero from r = c outwards. By type it is raised to
// the fourth power, squared or square-rooted; any other type keeps it. For bloat, Template = (c −
// i, c − j) · Profile points towards the centre, so each pixel fetches content from nearer the
// centre and the middle swells. Pucker negates it.
void BuildSkewBrush(TSkewBrush &brush, int32_t size, int32_t type, int32_t effect) {
  size = std::max(size, 1);
  if (brush.Size == size && brush.Type == type && brush.Effect == effect) return;
  brush.Size = size;
  brush.Type = type;
  brush.Effect = effect;
  const auto n = static_cast<size_t>(size);
  brush.Profile.assign(n * n, 0.0);
  // A warp brush keeps no template, so BloatStep returns at once with a warp brush.
  brush.Template.assign(effect == SkewWarp ? 0 : n * n, TDelta{});
  const double c = size / 2.0;
  const double f = effect == SkewPucker ? -1.0 : 1.0;
  for (int32_t j = 0; j < size; ++j)
    for (int32_t i = 0; i < size; ++i) {
      // From the rim on the cosine's residue (6e-17 at the rim itself) is no weight.
      const double r = std::sqrt((i - c) * (i - c) + (j - c) * (j - c));
      double p = r >= c ? 0.0 : std::max(std::cos(std::numbers::pi / 2.0 * r / c), 0.0);
      switch (type) {
        case SkewCos4:
          p = p * p * p * p;
          break;
        case SkewCos2:
          p = p * p;
          break;
        case SkewCos12:
          p = std::sqrt(p);
          break;
        default:
          break;
      }
      const size_t at = static_cast<size_t>(j) * n + static_cast<size_t>(i);
      brush.Profile[at] = p;
      if (effect != SkewWarp)
        brush.Template[at] = {static_cast<float>(f * (c - i) * p),
                              static_cast<float>(f * (c - j) * p)};
    }
}

void ResampleFast(const TVxPixels &snapshot, const TDeltaMatrix &field, int32_t x, int32_t y,
                  const TVxPixels &image) {
  CopyPixel(image.PixelAddress(x, y), FastSource(snapshot, x, y, field.At(x, y)));
}

bool WarpStep(const TSkewBrush &brush, const TVxPixelMask &mask, const TVxRect &rect, TVxPoint prev,
              TVxPoint cur, TDeltaMatrix &field, const TVxPixels &snapshot, const TVxPixels &image,
              TVxRect &changed) {
  changed = {};
  const int32_t a = prev.X - cur.X;
  const int32_t b = prev.Y - cur.Y;
  // prev − cur is the motion since the last dab. Each pixel fetches from where the pointer came
  // from, so the image follows the drag. No motion, or an unbuilt brush, writes nothing and
  // succeeds.
  if ((a == 0 && b == 0) || brush.Profile.empty()) return true;
  const int32_t h = brush.Size / 2;
  const int32_t ox = h - cur.X;
  const int32_t oy = h - cur.Y;
  return DisplaceArea(StepArea(rect, brush.Size, ox, oy), mask, {0, 0}, field, snapshot, image,
                      changed, [&](int32_t x, int32_t y, TDelta &d) {
                        const double w = brush.P(x + ox, y + oy);
                        d.X += static_cast<float>(a * w);
                        d.Y += static_cast<float>(b * w);
                      });
}

bool BloatStep(const TSkewBrush &brush, const TVxPixelMask &mask, TVxPoint down, TVxPoint cur,
               double &strength, TDeltaMatrix &field, const TVxPixels &snapshot,
               const TVxPixels &image, TVxRect &changed) {
  changed = {};
  if (brush.Template.empty()) return true;
  const int32_t h = brush.Size / 2;
  const int32_t a = down.X - cur.X;
  const int32_t b = down.Y - cur.Y;
  // s is the drag's length capped at 100. e is only s's change since the last dab, divided by 100,
  // so dragging back gives a negative e that removes displacement. Example: strength 30 and s 50
  // give e = 0.2; s back at 40 then gives −0.1.
  const double s =
      std::min(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b), MaxStrength);
  const double e = (s - strength) / MaxStrength;
  if (e == 0.0) return true;
  const TVxRect square =
      IntersectRect(Bounds(down.X - h, down.Y - h, brush.Size, brush.Size), image.GetBounds());
  const int32_t ox = h - down.X;
  const int32_t oy = h - down.Y;
  if (!DisplaceArea(StepArea(square, brush.Size, ox, oy), mask, {a, b}, field, snapshot, image,
                    changed, [&](int32_t x, int32_t y, TDelta &d) {
                      const TDelta &t = brush.T(x + ox, y + oy);
                      d.X += static_cast<float>(t.X * e);
                      d.Y += static_cast<float>(t.Y * e);
                    }))
    return false;
  // strength advances only after a successful dab, so a refused dab is retried in full on the next
  // one.
  strength = s;
  return true;
}

void RenderQualityRows(const TVxPixels &snapshot, const TDeltaMatrix &field, const TVxRect &rect,
                       const TVxPixels &image) {
  const TVxRect r = IntersectRect(rect, IntersectRect(image.GetBounds(), snapshot.GetBounds()));
  const int32_t w = snapshot.Width;
  const int32_t hgt = snapshot.Height;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right;) {
      const int32_t end =
          std::min(r.Right, ((x >> TDeltaMatrix::TileShift) + 1) << TDeltaMatrix::TileShift);
      const TDelta *d = field.SpanIfAny(x, y);
      if (!d) {
        x = end;
        continue;
      }
      for (; x < end; ++x, ++d) {
        // A displacement this small counts as none: the pixel keeps its current value and is not
        // refetched.
        if (std::fabs(static_cast<double>(d->X)) + std::fabs(static_cast<double>(d->Y)) <= 1e-5)
          continue;
        const double u = x + static_cast<double>(d->X);
        const double v = y + static_cast<double>(d->Y);
        // Taps are the whole positions within 1 of u and v, clipped to the snapshot: u = 3.4 gives
        // k 3..4. Far off the image the range is empty: u = −5 gives k0 = 0 and k1 = −1.
        const int32_t k0 = Clamp32(std::ceil(u - 1.0), 0, w);
        const int32_t k1 = Clamp32(std::floor(u + 1.0), -1, w - 1);
        const int32_t l0 = Clamp32(std::ceil(v - 1.0), 0, hgt);
        const int32_t l1 = Clamp32(std::floor(v + 1.0), -1, hgt - 1);
        float acc[3] = {0.0f, 0.0f, 0.0f};
        float sum = 0.0f;
        for (int32_t k = k0; k <= k1; ++k)
          for (int32_t l = l0; l <= l1; ++l) {
            // A tap out of the filter's reach adds nothing, not even to the sum.
            const double r2 = (u - k) * (u - k) + (v - l) * (v - l);
            if (r2 >= HermiteRadius * HermiteRadius) continue;
            const auto weight = static_cast<float>(HermiteFilter(std::sqrt(r2)));
            const uint8_t *s = snapshot.PixelAddress(k + snapshot.Left, l + snapshot.Top);
            acc[0] += weight * static_cast<float>(s[0]);
            acc[1] += weight * static_cast<float>(s[1]);
            acc[2] += weight * static_cast<float>(s[2]);
            sum += weight;
          }
        uint8_t *out = image.PixelAddress(x, y);
        // Dividing by the sum keeps brightness where fewer taps fall inside the snapshot. With no
        // weight at all, the clamped nearest pixel is taken, as during the stroke.
        if (sum > 0.0f) {
          for (int c = 0; c < 3; ++c) out[c] = ClampToByte(static_cast<double>(acc[c] / sum));
        } else {
          CopyPixel(out, FastSource(snapshot, x, y, *d));
        }
      }
    }
}

void RenderQuality(const TVxPixels &snapshot, const TDeltaMatrix &field, const TVxRect &rect,
                   const TVxPixels &image, IVxProgress &progress) {
  const TVxRect r = IntersectRect(rect, image.GetBounds());
  if (r.IsEmpty()) return;
  TVxProgressRun run(progress, r.Width());
  int32_t columnsShown = 0;
  SplitRows(
      r.Height(), r.Width(),
      [&](int32_t first, int32_t end, const TVxRowsDoneFn &rowsDone) {
        // Rows go in chunks of 32 so that progress arrives while a band is still running. rowsDone
        // gets the rows this band has finished so far, counted from first.
        constexpr int32_t Chunk = 32;
        for (int32_t row = first; row < end; row += Chunk) {
          const int32_t last = std::min(row + Chunk, end);
          RenderQualityRows(snapshot, field, {r.Left, r.Top + row, r.Right, r.Top + last}, image);
          rowsDone(last - first);
        }
      },
      [&](int32_t rows) {
        // Rows are scaled to columns in 64 bits: 50 rows of a 200 × 100 rectangle show 100
        // columns. columnsShown only grows, so each column is stepped once.
        const auto columns =
            static_cast<int32_t>(static_cast<int64_t>(rows) * r.Width() / r.Height());
        for (; columnsShown < columns; ++columnsShown) run.Step();
      });
}
