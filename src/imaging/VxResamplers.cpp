/*
 * Resamples 24-bit pixels through a separable kernel. BuildMapping gives each clipped destination
 * column and row a cluster of source indices whose integer weights add up to 256. ResampleWith
 * flattens the column clusters into a fixed-width plan, then, for each destination row, runs a
 * vertical pass into a row of sums over the needed source columns and a horizontal pass from those
 * sums into the output. The vertical pass is repeated only when the row's cluster changes. The
 * AVX2 passes are taken only when the machine has them, the kernel clamps, and the weight bounds
 * fit their 16- and 32-bit lanes.
 */
#include "imaging/VxResamplers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "imaging/VxResampleRows.h"

// Normalised sinc, sin(pi x)/(pi x), with its limit 1 at zero.
double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Symmetric in x and zero from the radius outward.
double TWindowedSincResampler::Filter(double x) const {
  const double a = std::fabs(x);
  if (a >= FRadius) return 0.0;
  return Sinc(a) * Window(a);
}

// The window is the sinc stretched over the radius.
double TLanczosResampler::Window(double x) const { return Sinc(x / FRadius); }

namespace {

// Source indices before or past the range repeat the edge pixel.
int32_t ClampIndex(int64_t j, int32_t first, int32_t last) {
  return static_cast<int32_t>(std::clamp<int64_t>(j, first, last));
}

// Index of a real position as an integer, kept inside the 64-bit range.
int64_t FloorIndex(double v) {
  // Clamping to plus or minus 4e18 keeps the cast inside int64 for any finite position.
  constexpr double limit = 4.0e18;
  return static_cast<int64_t>(std::floor(std::clamp(v, -limit, limit)));
}

// Ceiling through the floor of the negation, so the same clamp applies.
int64_t CeilIndex(double v) { return -FloorIndex(-v); }

void Normalise(TResampleCluster &cluster) {
  int32_t sum = 0;
  for (const TResamplePair &p : cluster) sum += p.Weight;
  // The rounding residue goes to the middle entry, so a four-entry cluster summing to 254 gets 2
  // more on entry 1; BuildMapping never calls this on an empty cluster.
  if (sum != 256) cluster[(cluster.size() - 1) / 2].Weight += 256 - sum;
}

}  // namespace

TResampleMapping BuildMapping(int32_t dstStart, int32_t dstEnd, int32_t clipStart, int32_t clipEnd,
                              int32_t srcStart, int32_t srcEnd, const TPixelResampler &kernel) {
  TResampleMapping table;
  const int64_t srcSize = static_cast<int64_t>(srcEnd) - srcStart;
  const int64_t dstSize = static_cast<int64_t>(dstEnd) - dstStart;
  // An empty source, destination or clip gives an empty table; otherwise there is one cluster per
  // clipped destination pixel.
  if (srcSize <= 0 || dstSize <= 0 || clipEnd <= clipStart) return table;
  table.resize(static_cast<size_t>(static_cast<int64_t>(clipEnd) - clipStart));
  const int32_t last = srcEnd - 1;
  if (srcSize == 1) {
    for (TResampleCluster &cluster : table) cluster.push_back({srcStart, 256});
    return table;
  }
  // h is the destination-to-source scale. When reducing, the kernel is stretched by l and its
  // values are multiplied by h, so a cluster's weights still sum to about 256.
  const double h = static_cast<double>(dstSize) / static_cast<double>(srcSize);
  const double l = 1.0 / h;
  const double radius = kernel.Radius();
  const bool enlarging = h >= 1.0;
  const double support = enlarging ? radius : radius * l;

  for (size_t i = 0; i < table.size(); ++i) {
    TResampleCluster &cluster = table[i];
    // The centre of destination pixel i in source coordinates, where source pixel j's centre sits
    // at j. It is measured from dstStart, so clipping does not shift samples. With srcStart 0,
    // clipStart equal to dstStart and h = 2, m is -0.25 for i = 0 and 0.25 for i = 1.
    const double m =
        srcStart - 0.5 +
        l * (static_cast<double>(i) + (static_cast<double>(clipStart) - dstStart) + 0.5);
    const int64_t to = CeilIndex(m + support);
    // Entries whose rounded weight is zero are skipped; indices outside the source are clamped, so
    // an edge pixel can appear more than once.
    for (int64_t j = FloorIndex(m - support); j <= to; ++j) {
      const double d = m - static_cast<double>(j);
      const double w = enlarging ? kernel.Filter(d) * 256.0 : h * kernel.Filter(h * d) * 256.0;
      const int32_t weight = static_cast<int32_t>(RoundHalfEven(w));
      if (weight != 0) cluster.push_back({ClampIndex(j, srcStart, last), weight});
    }
    if (cluster.empty()) {
      // A kernel with no weight here (the quick draft one): a reduction takes
      // the pixel under the centre, an enlargement the nearest pixel.
      const int64_t j = enlarging ? RoundHalfEven(m) : FloorIndex(m);
      cluster.push_back({ClampIndex(j, srcStart, last), 256});
    }
    Normalise(cluster);
  }
  return table;
}

namespace {

// The column table flattened for the row passes: every destination pixel gets
// `Taps` entries (short clusters padded with zero weights), offsets point
// into the row of vertical sums (3 per needed source column).
struct TColumnPlan {
  // The lowest source column any cluster uses.
  int32_t FirstColumn = 0;
  // Span from FirstColumn to the highest column used.
  int32_t Columns = 0;
  // Length of the longest cluster.
  int32_t Taps = 0;
  std::vector<int32_t> Offsets;
  std::vector<int32_t> Weights;
};

// Clusters shorter than Taps are padded with their last index and weight 0, so every read stays
// inside the sums row. A cluster {(5,100), (6,156)} with Taps 3 and FirstColumn 4 gives offsets 3,
// 6, 6 and weights 100, 156, 0.
TColumnPlan PlanColumns(const TResampleMapping &columns) {
  TColumnPlan plan;
  int32_t first = std::numeric_limits<int32_t>::max(),
          lastIndex = std::numeric_limits<int32_t>::min();
  size_t taps = 0;
  for (const TResampleCluster &cluster : columns) {
    taps = std::max(taps, cluster.size());
    for (const TResamplePair &p : cluster) {
      first = std::min(first, p.Index);
      lastIndex = std::max(lastIndex, p.Index);
    }
  }
  plan.FirstColumn = first;
  plan.Columns = lastIndex - first + 1;
  plan.Taps = static_cast<int32_t>(taps);
  plan.Offsets.resize(columns.size() * taps);
  plan.Weights.resize(columns.size() * taps, 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    const TResampleCluster &cluster = columns[i];
    for (size_t k = 0; k < taps; ++k) {
      const TResamplePair &p = cluster[std::min(k, cluster.size() - 1)];
      plan.Offsets[i * taps + k] = (p.Index - first) * 3;
      if (k < cluster.size()) plan.Weights[i * taps + k] = p.Weight;
    }
  }
  return plan;
}

// Returns the largest sum of absolute weights in any cluster and clears fits16 when a weight falls
// outside 16 bits; it never sets fits16, so the caller starts it at true.
int64_t LargestAbsoluteSum(const TResampleMapping &table, bool &fits16) {
  int64_t largest = 0;
  for (const TResampleCluster &cluster : table) {
    int64_t sum = 0;
    for (const TResamplePair &p : cluster) {
      sum += std::abs(p.Weight);
      if (p.Weight < -32768 || p.Weight > 32767) fits16 = false;
    }
    largest = std::max(largest, sum);
  }
  return largest;
}

// The vector passes work in 16-bit weights and 32-bit sums; a table whose
// bound could exceed either takes the portable passes.
bool FitsVectorPasses(const TResampleMapping &columns, const TResampleMapping &rows) {
  bool fits16 = true;
  const int64_t columnSum = LargestAbsoluteSum(columns, fits16);
  const int64_t rowSum = LargestAbsoluteSum(rows, fits16);
  // 255 times both largest sums bounds every horizontal sum; all-positive clusters summing 256
  // give 16711680.
  return fits16 && 255 * rowSum * columnSum <= std::numeric_limits<int32_t>::max();
}

bool IsInside(const TVxRect &inner, const TVxRect &outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

}  // namespace

void ResampleWith(TResampleCode code, TVxPixels &dst, const TVxRect &dstRect,
                  const TVxRect &dstClip, const TPixelResampler &kernel, const TVxRect &srcRect,
                  const TVxPixels &src) {
  // Works only on 24-bit surfaces with memory, and only with a source rectangle lying wholly
  // inside the source.
  if (dst.Format != PixelFormat24 || src.Format != PixelFormat24 || dst.Bits == nullptr ||
      src.Bits == nullptr || srcRect.IsEmpty() || !IsInside(srcRect, src.GetBounds()))
    return;
  const TVxRect clipped = IntersectRect(IntersectRect(dstClip, dst.GetBounds()), dstRect);
  if (clipped.IsEmpty()) return;

  // Both mappings span the whole dstRect but fill only the clipped part, so clipping does not move
  // the sample positions.
  const TResampleMapping columns = BuildMapping(dstRect.Left, dstRect.Right, clipped.Left,
                                                clipped.Right, srcRect.Left, srcRect.Right, kernel);
  const TResampleMapping rows = BuildMapping(dstRect.Top, dstRect.Bottom, clipped.Top,
                                             clipped.Bottom, srcRect.Top, srcRect.Bottom, kernel);
  const TColumnPlan plan = PlanColumns(columns);
  const bool clamp = kernel.NeedsClamp();
  bool vector = false;
#if defined(__x86_64__)
  vector = code == TResampleCode::Avx2 && ResampleCodeAvailable(code) && clamp &&
           FitsVectorPasses(columns, rows);
#endif

  // Three bytes per needed source column.
  const int32_t count = plan.Columns * 3;
  // Room for the vector passes to read a few sums past the last one.
  std::vector<int32_t> sums(static_cast<size_t>(count) + 8, 0);
  std::vector<const uint8_t *> sourceRows;
  std::vector<int32_t> rowWeights;
  const TResampleCluster *previous = nullptr;
  for (int32_t y = clipped.Top; y < clipped.Bottom; ++y) {
    const TResampleCluster &cluster = rows[static_cast<size_t>(y - clipped.Top)];
    // Clusters are compared by value, so successive destination rows with the same source rows and
    // weights reuse the sums.
    if (previous == nullptr || cluster != *previous) {
      sourceRows.clear();
      rowWeights.clear();
      for (const TResamplePair &p : cluster) {
        // Each source row is read from FirstColumn, so sums[0] belongs to the first needed column.
        sourceRows.push_back(src.PixelAddress(plan.FirstColumn, p.Index));
        rowWeights.push_back(p.Weight);
      }
      const auto taps = static_cast<int32_t>(cluster.size());
#if defined(__x86_64__)
      if (vector)
        resample_rows::VerticalAvx2(sourceRows.data(), rowWeights.data(), taps, count, sums.data());
      else
#endif
        resample_rows::VerticalPortable(sourceRows.data(), rowWeights.data(), taps, count,
                                        sums.data());
      previous = &cluster;
    }
    uint8_t *out = dst.PixelAddress(clipped.Left, y);
#if defined(__x86_64__)
    if (vector)
      resample_rows::HorizontalAvx2(sums.data(), plan.Offsets.data(), plan.Weights.data(),
                                    plan.Taps, clipped.Width(), out);
    else
#endif
      resample_rows::HorizontalPortable(sums.data(), plan.Offsets.data(), plan.Weights.data(),
                                        plan.Taps, clipped.Width(), clamp, out);
  }
}

void Resample(TVxPixels &dst, const TVxRect &dstRect, const TVxRect &dstClip,
              const TPixelResampler &kernel, const TVxRect &srcRect, const TVxPixels &src) {
  ResampleWith(BestVectorCode(), dst, dstRect, dstClip, kernel, srcRect, src);
}

namespace resample_rows {

void VerticalPortable(const uint8_t *const *rows, const int32_t *weights, int32_t taps,
                      int32_t count, int32_t *sums) {
  // The first tap assigns rather than adds, so the sums need no clearing between rows; taps must
  // be at least 1.
  const uint8_t *first = rows[0];
  const int32_t w0 = weights[0];
  for (int32_t i = 0; i < count; ++i) sums[i] = w0 * first[i];
  for (int32_t k = 1; k < taps; ++k) {
    const uint8_t *row = rows[k];
    const int32_t w = weights[k];
    for (int32_t i = 0; i < count; ++i) sums[i] += w * row[i];
  }
}

void HorizontalPortable(const int32_t *sums, const int32_t *offsets, const int32_t *weights,
                        int32_t taps, int32_t pixels, bool clamp, uint8_t *out) {
  for (int32_t p = 0; p < pixels; ++p, offsets += taps, weights += taps, out += 3) {
    for (int32_t c = 0; c < 3; ++c) {
      int64_t v = 0;
      for (int32_t k = 0; k < taps; ++k) v += int64_t{weights[k]} * sums[offsets[k] + c];
      // With weights summing 256 on each axis, full intensity gives 255 * 65536 = 0xFF0000, which
      // the shift turns back into 255; the clamp catches negative lobes and overshoot.
      if (clamp) v = std::clamp<int64_t>(v, 0, 0xFF0000);
      out[c] = static_cast<uint8_t>(v >> 16);
    }
  }
}

}  // namespace resample_rows
