#include "retouch/VxBlemishSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define VX_AVX2 __attribute__((target("avx2")))
#endif

double BlemishContrast(const TAreaCorrelator &engine, TVxPoint origin) {
  const TVxPixels &backup = engine.Backup;
  const auto mean = [&](const TBorderArea8 &area, std::array<double, 3> &out) {
    std::array<int64_t, 3> sum{};
    int64_t count = 0;
    for (const TPlace8 &place : area.Places) {
      const TPlace4 &own = place[0];
      const int32_t x = origin.X + own.X, y = origin.Y + own.Y;
      if (!engine.ImageBounds.Contains(own.AbsX, own.AbsY) || !engine.ImageBounds.Contains(x, y))
        continue;
      const uint8_t *p = backup.PixelAddress(x, y);
      for (size_t c = 0; c < 3; ++c) sum[c] += p[c];
      ++count;
    }
    for (size_t c = 0; c < 3; ++c)
      out[c] = count ? static_cast<double>(sum[c]) / static_cast<double>(count) : 0.0;
    return count > 0;
  };
  std::array<double, 3> inside{}, border{};
  if (!mean(engine.Interior, inside) || !mean(engine.Ring, border)) return 0.0;
  double contrast = 0.0;
  for (size_t c = 0; c < 3; ++c) contrast += std::fabs(inside[c] - border[c]);
  return contrast;
}

namespace {

// One term of the sums: the source byte at local (U, V) of the source square
// in Channel, paired with the target's byte Value.
struct TTap {
  int32_t U, V, Channel, Value;
};

// The three sums that depend on the source, for one reflection; the target's
// sums are the same for every source.
struct TSourceSums {
  int64_t X = 0, X2 = 0, XY = 0;
};
using TReflectionSums = std::array<TSourceSums, 8>;

class TSearch {
 public:
  TSearch(const TAreaCorrelator &engine, const TBlemishSearch &search)
      : Engine(engine), Options(search), Side(std::max(engine.W, engine.H)) {
    for (size_t r = 0; r < 8; ++r) {
      for (const TPlace8 &place : engine.Ring.Places) {
        const TPlace4 &own = place[0];
        if (!engine.ImageBounds.Contains(own.AbsX, own.AbsY)) continue;
        const uint8_t *t = engine.Backup.PixelAddress(own.AbsX, own.AbsY);
        for (int32_t c = 0; c < 3; ++c) {
          Taps[r].push_back({place[r].X, place[r].Y, c, t[c]});
          if (r == 0) {
            SumY += t[c];
            SumY2 += int64_t(t[c]) * t[c];
          }
        }
      }
    }
    // Reflections that read the same set of source pixels share X and X².
    for (size_t r = 0; r < 8; ++r) {
      ShapeOf[r] = r;
      for (size_t earlier = 0; earlier < r; ++earlier)
        if (ShapeOf[earlier] == earlier && SameShape(Taps[earlier], Taps[r])) {
          ShapeOf[r] = earlier;
          break;
        }
    }
    const TVxRect &image = engine.ImageBounds;
    const int32_t reach = Reach();
    MinX = std::max(image.Left, engine.Left - reach);
    MaxX = std::min(image.Right - Side, engine.Left + reach);
    MinY = std::max(image.Top, engine.Top - reach);
    MaxY = std::min(image.Bottom - Side, engine.Top + reach);
    SpotContrast = BlemishContrast(engine, {engine.Left, engine.Top});
    const int32_t step = std::max(search.Step, 1);
    Candidates.reserve(static_cast<size_t>(3.2 * reach * reach / (step * step)) + 1);
  }

  TBlemishSource Run(TRetouchCode code) {
    if (Taps[0].empty() || Side <= 0 || MinX > MaxX || MinY > MaxY) return Best;
#if defined(__x86_64__)
    // Sums of up to 3 × 10,000 products of bytes still fit 32-bit lanes.
    if (code == TRetouchCode::Avx2 && RetouchCodeAvailable(code) && Taps[0].size() <= 30000) {
      RunAvx2();
      Choose();
      return Best;
    }
#endif
    (void)code;
    RunPortable();
    Choose();
    return Best;
  }

 private:
  static bool SameShape(std::vector<TTap> a, std::vector<TTap> b) {
    const auto order = [](const TTap &p, const TTap &q) {
      return std::tie(p.V, p.U, p.Channel) < std::tie(q.V, q.U, q.Channel);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TTap &p, const TTap &q) {
      return p.U == q.U && p.V == q.V && p.Channel == q.Channel;
    });
  }

  // The largest offset the far edge of the ring allows in one direction.
  int32_t Reach() const { return static_cast<int32_t>(int64_t(Options.FarTenths) * Side / 10) + 1; }

  // Whether the source square at (x, y) is one of the candidates; the
  // caller keeps it inside the image.
  bool IsCandidate(int32_t x, int32_t y) const {
    const int64_t dx = x - Engine.Left, dy = y - Engine.Top;
    const int32_t step = std::max(Options.Step, 1);
    if (step > 1 && (dx % step != 0 || dy % step != 0)) return false;
    const int64_t distance2 = 100 * (dx * dx + dy * dy);
    const int64_t side2 = int64_t(Side) * Side;
    if (distance2 < int64_t(Options.NearTenths) * Options.NearTenths * side2) return false;
    if (distance2 > int64_t(Options.FarTenths) * Options.FarTenths * side2) return false;
    const TVxRect source = Bounds(x, y, Side, Side);
    return IntersectRect(source, Engine.Target).IsEmpty();
  }

  // The candidate's best reflection, as BestReflection chooses it.
  void Offer(int32_t x, int32_t y, const TReflectionSums &sums) {
    int32_t reflection = 0;
    double value = -1.0;
    for (size_t r = 0; r < 8; ++r) {
      TCorrelator correlator;
      const TSourceSums &shape = sums[ShapeOf[r]];
      correlator.Count = static_cast<int32_t>(Taps[r].size());
      correlator.SumY = static_cast<double>(SumY);
      correlator.SumY2 = static_cast<double>(SumY2);
      correlator.SumX = static_cast<double>(shape.X);
      correlator.SumX2 = static_cast<double>(shape.X2);
      correlator.SumXY = static_cast<double>(sums[r].XY);
      const double rho = correlator.Correlation();
      if (rho > value) {
        value = rho;
        reflection = static_cast<int32_t>(r);
      }
    }
    Candidates.push_back({true, {x, y}, reflection, value});
  }

  // The first of the best candidates, in scan order, whose own contrast
  // leaves it clean enough. Taken from a heap, so that the contrast, which
  // reads the whole area, is computed only for the few that are tried.
  void Choose() {
    std::vector<uint32_t> order(Candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
    // Worse first: the heap's top is the largest correlation, the earliest
    // among equals.
    const auto worse = [this](uint32_t a, uint32_t b) {
      const double va = Candidates[a].Correlation, vb = Candidates[b].Correlation;
      return va < vb || (va == vb && a > b);
    };
    std::make_heap(order.begin(), order.end(), worse);
    const double limit = std::max(Options.CleanShare * SpotContrast, Options.CleanFloor);
    while (!order.empty()) {
      std::pop_heap(order.begin(), order.end(), worse);
      const TBlemishSource &candidate = Candidates[order.back()];
      order.pop_back();
      if (BlemishContrast(Engine, candidate.Origin) <= limit) {
        Best = candidate;
        return;
      }
    }
  }

  void RunPortable() {
    const TVxPixels &backup = Engine.Backup;
    TReflectionSums sums;
    for (int32_t y = MinY; y <= MaxY; ++y) {
      for (int32_t x = MinX; x <= MaxX; ++x) {
        if (!IsCandidate(x, y)) continue;
        for (size_t r = 0; r < 8; ++r) {
          const bool shape = ShapeOf[r] == r;
          TSourceSums s;
          for (const TTap &tap : Taps[r]) {
            const int64_t v = backup.PixelAddress(x + tap.U, y + tap.V)[tap.Channel];
            s.XY += v * tap.Value;
            if (shape) {
              s.X += v;
              s.X2 += v * v;
            }
          }
          sums[r] = s;
        }
        Offer(x, y, sums);
      }
    }
  }

#if defined(__x86_64__)
  static constexpr int32_t Lanes = 16;

  // The backup's channels as 16-bit planes, one after the other, over every
  // pixel a candidate can read; padded on the right so that a block of 16
  // origins past the last one reads zeros rather than past the planes. Each
  // tap becomes an offset into them and the taps' target bytes pairs of
  // 16-bit weights.
  struct TPlanes {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<int16_t> Values;
    std::array<std::vector<ptrdiff_t>, 8> Offsets;
    std::array<std::vector<int32_t>, 8> Weights;
  };

  TPlanes MakePlanes() const {
    TPlanes planes;
    planes.Left = MinX;
    planes.Top = MinY;
    planes.Width = MaxX - MinX + 1 + Lanes + Side;
    planes.Height = MaxY - MinY + Side;
    const ptrdiff_t plane = static_cast<ptrdiff_t>(planes.Width) * planes.Height;
    planes.Values.assign(static_cast<size_t>(3 * plane), 0);
    const int32_t right = std::min(Engine.ImageBounds.Right, planes.Left + planes.Width);
    for (int32_t y = planes.Top; y < planes.Top + planes.Height; ++y) {
      const uint8_t *p = Engine.Backup.PixelAddress(planes.Left, y);
      int16_t *row = planes.Values.data() + static_cast<ptrdiff_t>(y - planes.Top) * planes.Width;
      for (int32_t x = 0; x < right - planes.Left; ++x, p += 3)
        for (ptrdiff_t c = 0; c < 3; ++c) row[c * plane + x] = p[c];
    }
    for (size_t r = 0; r < 8; ++r) {
      const std::vector<TTap> &taps = Taps[r];
      for (size_t i = 0; i < taps.size(); ++i) {
        const TTap &tap = taps[i];
        planes.Offsets[r].push_back(tap.Channel * plane +
                                    static_cast<ptrdiff_t>(tap.V) * planes.Width + tap.U);
        if (i % 2 == 0)
          planes.Weights[r].push_back(tap.Value);
        else
          planes.Weights[r].back() |= tap.Value << 16;
      }
      // An odd tap is paired with a row of zeros: a product of 0, and
      // nothing added to the sums of the source.
      if (taps.size() % 2 != 0) planes.Offsets[r].push_back(-1);
    }
    return planes;
  }

  // XY (and, for the first reflection of a shape, X and X²) of 16 origins in
  // a row, two taps at a time: their bytes interleaved in 16-bit pairs, so
  // that one multiply-add gives both products of a lane. The unpacks work
  // within 128-bit halves: the low result holds origins 0-3 and 8-11, the
  // high one 4-7 and 12-15.
  VX_AVX2 void SumBlock(const TPlanes &planes, const int16_t *origin, size_t r,
                        std::array<std::array<int32_t, Lanes>, 3> &out) const {
    const std::vector<ptrdiff_t> &offsets = planes.Offsets[r];
    const int32_t *weights = planes.Weights[r].data();
    const bool shape = ShapeOf[r] == r;
    __m256i xyLo = _mm256_setzero_si256(), xyHi = xyLo, xLo = xyLo, xHi = xyLo, x2Lo = xyLo,
            x2Hi = xyLo;
    const __m256i ones = _mm256_set1_epi16(1);
    for (size_t i = 0; i < offsets.size(); i += 2) {
      const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(origin + offsets[i]));
      const __m256i vb =
          offsets[i + 1] < 0
              ? _mm256_setzero_si256()
              : _mm256_loadu_si256(reinterpret_cast<const __m256i *>(origin + offsets[i + 1]));
      const __m256i lo = _mm256_unpacklo_epi16(va, vb), hi = _mm256_unpackhi_epi16(va, vb);
      const __m256i pair = _mm256_set1_epi32(weights[i / 2]);
      xyLo = _mm256_add_epi32(xyLo, _mm256_madd_epi16(lo, pair));
      xyHi = _mm256_add_epi32(xyHi, _mm256_madd_epi16(hi, pair));
      if (shape) {
        xLo = _mm256_add_epi32(xLo, _mm256_madd_epi16(lo, ones));
        xHi = _mm256_add_epi32(xHi, _mm256_madd_epi16(hi, ones));
        x2Lo = _mm256_add_epi32(x2Lo, _mm256_madd_epi16(lo, lo));
        x2Hi = _mm256_add_epi32(x2Hi, _mm256_madd_epi16(hi, hi));
      }
    }
    StoreLanes(xyLo, xyHi, out[0]);
    if (shape) {
      StoreLanes(xLo, xHi, out[1]);
      StoreLanes(x2Lo, x2Hi, out[2]);
    }
  }

  // Back into the order of the origins.
  VX_AVX2 static void StoreLanes(__m256i lo, __m256i hi, std::array<int32_t, Lanes> &lanes) {
    alignas(32) int32_t l[8], h[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i *>(h), hi);
    for (size_t k = 0; k < 4; ++k) {
      lanes[k] = l[k];
      lanes[k + 4] = h[k];
      lanes[k + 8] = l[k + 4];
      lanes[k + 12] = h[k + 4];
    }
  }

  VX_AVX2 void RunAvx2() {
    const TPlanes planes = MakePlanes();
    const int32_t step = std::max(Options.Step, 1);
    const double far = Options.FarTenths * Side / 10.0;
    std::array<std::array<std::array<int32_t, Lanes>, 3>, 8> block{};
    TReflectionSums sums;
    for (int32_t y = MinY; y <= MaxY; ++y) {
      const int32_t dy = y - Engine.Top;
      if (dy % step != 0) continue;
      // The row's chord of the far circle, a pixel wider for rounding;
      // IsCandidate decides exactly.
      const double chord2 = far * far - double(dy) * dy;
      if (chord2 < 0) continue;
      const int32_t half = static_cast<int32_t>(std::sqrt(chord2)) + 1;
      const int32_t first = std::max(MinX, Engine.Left - half);
      const int32_t last = std::min(MaxX, Engine.Left + half);
      const int16_t *row =
          planes.Values.data() + static_cast<ptrdiff_t>(y - planes.Top) * planes.Width;
      for (int32_t x = first; x <= last; x += Lanes) {
        std::array<bool, Lanes> candidate{};
        bool any = false;
        for (int32_t k = 0; k < Lanes && x + k <= last; ++k)
          any |= candidate[static_cast<size_t>(k)] = IsCandidate(x + k, y);
        if (!any) continue;
        for (size_t r = 0; r < 8; ++r) SumBlock(planes, row + (x - planes.Left), r, block[r]);
        for (size_t lane = 0; lane < Lanes; ++lane) {
          if (!candidate[lane]) continue;
          for (size_t r = 0; r < 8; ++r) {
            sums[r].XY = block[r][0][lane];
            sums[r].X = block[r][1][lane];
            sums[r].X2 = block[r][2][lane];
          }
          Offer(x + static_cast<int32_t>(lane), y, sums);
        }
      }
    }
  }
#endif

  const TAreaCorrelator &Engine;
  TBlemishSearch Options;
  int32_t Side;
  std::array<std::vector<TTap>, 8> Taps;
  std::array<size_t, 8> ShapeOf{};
  int64_t SumY = 0, SumY2 = 0;
  int32_t MinX = 0, MaxX = -1, MinY = 0, MaxY = -1;
  double SpotContrast = 0.0;
  std::vector<TBlemishSource> Candidates;
  TBlemishSource Best;
};

}  // namespace

TBlemishSource FindBlemishSourceWith(TRetouchCode code, const TAreaCorrelator &engine,
                                     const TBlemishSearch &search) {
  return TSearch(engine, search).Run(code);
}

TBlemishSource FindBlemishSource(const TAreaCorrelator &engine, const TBlemishSearch &search) {
  return FindBlemishSourceWith(BestRetouchCode(), engine, search);
}
