#include "retouch/VxRotation3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "imaging/VxPixels.h"
#include "retouch/VxRadialFilters.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr double Pi = std::numbers::pi;

double NoFilter(double) { return 1.0; }

double Triangle(double r) { return r < 1.0 ? 1.0 - r : 0.0; }

double Bell(double r) {
  if (r < 0.5) return 0.75 - r * r;
  if (r < 1.5) return 0.5 * (r - 1.5) * (r - 1.5);
  return 0.0;
}

double BSpline(double r) {
  if (r < 1.0) return r * r * r / 2.0 - r * r + 2.0 / 3.0;
  if (r < 2.0) return (2.0 - r) * (2.0 - r) * (2.0 - r) / 6.0;
  return 0.0;
}

double Mitchell(double r) {
  if (r < 1.0) return 7.0 / 6.0 * r * r * r - 2.0 * r * r + 8.0 / 9.0;
  if (r < 2.0) return -7.0 / 18.0 * r * r * r + 2.0 * r * r - 10.0 / 3.0 * r + 16.0 / 9.0;
  return 0.0;
}

double Lanczos3(double r) {
  if (r == 0.0) return 1.0;
  if (r < 3.0) return std::sin(Pi * r) * std::sin(Pi * r / 3.0) / (Pi * Pi * r * r / 3.0);
  return 0.0;
}

constexpr TVxRadialFilter Filters[RadialFilterCount] = {
    {"No (quickest)", 0.0, NoFilter},
    {"Triangle (quick)", 1.0, Triangle},
    {"Hermite", HermiteRadius, HermiteFilter},
    {"Bell", 1.5, Bell},
    {"B-Spline", 2.0, BSpline},
    {"Mitchell", 2.0, Mitchell},
    {"Lanczos3 (slow)", 3.0, Lanczos3},
};

// Round half to even, as the current rounding mode (never changed here) does.
inline int32_t Nearest(double v) {
#if defined(__x86_64__)
  // Far off values give INT32_MIN, which lies off every source.
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  return static_cast<int32_t>(std::nearbyint(v));
#endif
}

inline uint8_t Channel(float sum, float weight) {
  // The filters with negative lobes may overshoot a byte (by far, when
  // their weights nearly cancel). Held first, then rounded: the same byte
  // as rounding first.
  const float v = std::clamp(sum / weight, 0.0f, 255.0f);
#if defined(__x86_64__)
  // Half to even, as nearbyint rounds in the default mode.
  return static_cast<uint8_t>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
  return static_cast<uint8_t>(std::nearbyint(v));
#endif
}

// floor for the positions of pixels on the source, which are above -1.
inline int32_t FloorAboveMinusOne(double v) {
  const auto t = static_cast<int32_t>(v);
  return v < t ? t - 1 : t;
}

struct TSource {
  const TVxPixels *Pixels;
  // Inside g's source and the surface alike.
  int32_t Width;
  int32_t Height;
  const uint8_t *At(int32_t i, int32_t j) const {
    return Pixels->PixelAddress(Pixels->Left + i, Pixels->Top + j);
  }
};

inline void White(uint8_t *out) { out[0] = out[1] = out[2] = 255; }

// The weighted sum over every source pixel within the filter's reach, rows
// outer, in the order of the definition: the filters of wide support.
void SampleAny(const TSource &s, const TVxRadialFilter &f, double fx, double fy, uint8_t *out) {
  const auto lo = [](double v) { return static_cast<int32_t>(std::floor(v)); };
  const auto hi = [](double v) { return static_cast<int32_t>(std::ceil(v)); };
  const int32_t i0 = std::max(0, lo(fx - f.Radius)), i1 = std::min(hi(fx + f.Radius), s.Width - 1);
  const int32_t j0 = std::max(0, lo(fy - f.Radius)), j1 = std::min(hi(fy + f.Radius), s.Height - 1);
  float wsum = 0, b = 0, g = 0, r = 0;
  for (int32_t j = j0; j <= j1; ++j) {
    const double dy = fy - j;
    for (int32_t i = i0; i <= i1; ++i) {
      const double dx = fx - i;
      const auto w = static_cast<float>(f.Value(std::sqrt(dx * dx + dy * dy)));
      const uint8_t *p = s.At(i, j);
      wsum += w;
      b += w * p[0];
      g += w * p[1];
      r += w * p[2];
    }
  }
  if (wsum == 0.0f) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = Channel(b, wsum);
  out[1] = Channel(g, wsum);
  out[2] = Channel(r, wsum);
}

#if defined(__x86_64__)
// Blue, green, red of the sums divided by the weight in the fourth lane,
// held to 0..255 and then rounded, as Channel does.
inline void StoreWeighted(__m128 acc, __m128 wsum, uint8_t *out) {
  const __m128 q =
      _mm_min_ps(_mm_max_ps(_mm_div_ps(acc, wsum), _mm_setzero_ps()), _mm_set1_ps(255.0f));
  // Held to 0..255 already: the packs saturate nothing.
  const __m128i v = _mm_cvtps_epi32(q);
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
  const auto bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
  // Byte by byte: the fourth belongs to the next column, which may be the
  // other band's.
  out[0] = static_cast<uint8_t>(bgr);
  out[1] = static_cast<uint8_t>(bgr >> 8);
  out[2] = static_cast<uint8_t>(bgr >> 16);
}

// Hermite reaches less than one pixel: only the 2 x 2 pixels around the
// position can weigh anything. A weight of exactly 0 adds +0 to sums that
// are never negative, which changes no bit, so the pixels beyond weigh
// nothing here. Each float lane sums one channel (the fourth the weights,
// times 1) in the order of the definition; SSE2 rounds every operation as
// the scalar one does.
void SampleHermite(const TSource &s, double fx, double fy, uint8_t *out) {
  const int32_t fi = FloorAboveMinusOne(fx), fj = FloorAboveMinusOne(fy);
  const double dx0 = fx - fi, dx1 = fx - (fi + 1);
  const double dy0 = fy - fj, dy1 = fy - (fj + 1);
  const bool i0ok = fi >= 0, i1ok = fi + 1 < s.Width;
  const bool j0ok = fj >= 0, j1ok = fj + 1 < s.Height;
  const __m128d xx = _mm_set_pd(dx1 * dx1, dx0 * dx0);
  const __m128d one = _mm_set1_pd(1.0);
  const auto weights = [&](double dy) {
    const __m128d d = _mm_sqrt_pd(_mm_add_pd(xx, _mm_set1_pd(dy * dy)));
    const __m128d a = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), d), d), d);
    const __m128d b = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(3.0), d), d);
    const __m128d w = _mm_add_pd(_mm_sub_pd(a, b), one);
    return _mm_cvtpd_ps(_mm_and_pd(w, _mm_cmplt_pd(d, one)));
  };
  const __m128 w0 = weights(dy0), w1 = weights(dy1);
  const __m128i zero = _mm_setzero_si128();
  const __m128 unit = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
  const __m128 colours = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  // Blue, green, red of the low pixel of bytes, and 1 for the weight lane.
  const auto colour = [&](__m128i bytes) {
    const __m128 c = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    return _mm_or_ps(_mm_and_ps(c, colours), unit);
  };
  __m128 acc = _mm_setzero_ps();
  const auto add = [&](__m128 w, __m128 c) { acc = _mm_add_ps(acc, _mm_mul_ps(w, c)); };
  if (i0ok && fi + 2 < s.Width && j0ok && j1ok) {
    // Inside: the two pixels of each row in one load, which stays within
    // the row as a third pixel follows them.
    const uint8_t *p0 = s.At(fi, fj);
    const uint8_t *p1 = s.At(fi, fj + 1);
    const __m128i row0 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p0));
    const __m128i row1 = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p1));
    add(_mm_shuffle_ps(w0, w0, 0x00), colour(row0));
    add(_mm_shuffle_ps(w0, w0, 0x55), colour(_mm_srli_si128(row0, 3)));
    add(_mm_shuffle_ps(w1, w1, 0x00), colour(row1));
    add(_mm_shuffle_ps(w1, w1, 0x55), colour(_mm_srli_si128(row1, 3)));
  } else {
    const auto tap = [&](bool ok, int32_t i, int32_t j, __m128 w) {
      if (!ok) return;
      const uint8_t *p = s.At(i, j);
      add(w, colour(_mm_cvtsi32_si128(p[0] | p[1] << 8 | p[2] << 16)));
    };
    tap(j0ok && i0ok, fi, fj, _mm_shuffle_ps(w0, w0, 0x00));
    tap(j0ok && i1ok, fi + 1, fj, _mm_shuffle_ps(w0, w0, 0x55));
    tap(j1ok && i0ok, fi, fj + 1, _mm_shuffle_ps(w1, w1, 0x00));
    tap(j1ok && i1ok, fi + 1, fj + 1, _mm_shuffle_ps(w1, w1, 0x55));
  }
  const __m128 wsum = _mm_shuffle_ps(acc, acc, 0xFF);
  if (_mm_cvtss_f32(wsum) == 0.0f) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  StoreWeighted(acc, wsum, out);
}
#else
void SampleHermite(const TSource &s, double fx, double fy, uint8_t *out) {
  SampleAny(s, Filters[RadialFilterHermite], fx, fy, out);
}
#endif

// Columns go in strips, row by row across the strip, so that the writes of
// neighbouring columns share cache lines; each column still steps its own
// position from its top, as a column walked alone does.
constexpr int32_t StripWidth = 256;

// The positions of the strip's columns at the window's top row.
void StartStrip(const TVxRotation3Geometry &g, const TVxRect &window, int32_t c0, int32_t n,
                double *fx, double *fy, double *sx, double *sy) {
  for (int32_t k = 0; k < n; ++k) {
    g.Column(window.Left + c0 + k, fx[k], fy[k], sx[k], sy[k]);
    // Rows above the window still step the position.
    for (int32_t y = 0; y < window.Top; ++y) {
      fx[k] += sx[k];
      fy[k] += sy[k];
    }
  }
}

struct TStrip {
  std::vector<double> Fx = std::vector<double>(StripWidth), Fy = Fx, Sx = Fx, Sy = Fx;
};

// Walks the columns first..end of the window in strips; positions off the
// source turn white, the others take sample(fx, fy, u, v, out) with (u, v)
// the nearest source pixel. Always inlined, so that an AVX2 caller's
// sampler is inlined into AVX2 code as well.
template <class TSample>
[[gnu::always_inline]] inline void WalkColumns(const TVxRotation3Geometry &g, const TVxRect &window,
                                               TVxPixels &dest, int32_t first, int32_t end,
                                               const TVxRowsDoneFn &done, const TSample &sample) {
  TStrip strip;
  double *fx = strip.Fx.data(), *fy = strip.Fy.data(), *sx = strip.Sx.data(), *sy = strip.Sy.data();
  for (int32_t c0 = first; c0 < end; c0 += StripWidth) {
    const int32_t n = std::min(StripWidth, end - c0);
    StartStrip(g, window, c0, n, fx, fy, sx, sy);
    for (int32_t y = window.Top; y < window.Bottom; ++y) {
      uint8_t *row = dest.PixelAddress(dest.Left + c0, dest.Top + (y - window.Top));
      for (int32_t k = 0; k < n; ++k) {
        uint8_t *out = row + k * 3;
        const int32_t u = Nearest(fx[k]), v = Nearest(fy[k]);
        if (u < 0 || u >= g.SourceWidth || v < 0 || v >= g.SourceHeight)
          White(out);
        else
          sample(fx[k], fy[k], u, v, out);
        fx[k] += sx[k];
        fy[k] += sy[k];
      }
    }
    done(c0 + n - first);
  }
}

// FilterIndex: the nearest pixel, Hermite, or -1 for any filter.
template <int32_t FilterIndex>
void RenderColumns(const TSource &s, const TVxRadialFilter &filter, const TVxRotation3Geometry &g,
                   const TVxRect &window, TVxPixels &dest, int32_t first, int32_t end,
                   const TVxRowsDoneFn &done) {
  WalkColumns(g, window, dest, first, end, done,
              [&](double fx, double fy, int32_t u, int32_t v, uint8_t *out) {
                if constexpr (FilterIndex == RadialFilterNearest) {
                  if (u < s.Width && v < s.Height) {
                    const uint8_t *p = s.At(u, v);
                    out[0] = p[0];
                    out[1] = p[1];
                    out[2] = p[2];
                  } else {
                    White(out);
                  }
                } else if constexpr (FilterIndex == RadialFilterHermite) {
                  SampleHermite(s, fx, fy, out);
                } else {
                  SampleAny(s, filter, fx, fy, out);
                }
              });
}

#if defined(__x86_64__)
#define VX_AVX2 __attribute__((target("avx2")))

// Hermite as above with the four distances, weights and two pixels of a
// row at once: each lane still rounds every operation as the scalar code
// does (AVX2 alone, no fused multiply-add), and the channel sums add the
// four products in the same order.
VX_AVX2 inline void SampleHermiteAvx2(const TSource &s, double fx, double fy, uint8_t *out) {
  const int32_t fi = FloorAboveMinusOne(fx), fj = FloorAboveMinusOne(fy);
  if (!(fi >= 0 && fi + 2 < s.Width && fj >= 0 && fj + 1 < s.Height)) {
    SampleHermite(s, fx, fy, out);
    return;
  }
  const double dx0 = fx - fi, dx1 = fx - (fi + 1);
  const double dy0 = fy - fj, dy1 = fy - (fj + 1);
  const double xx0 = dx0 * dx0, xx1 = dx1 * dx1, yy0 = dy0 * dy0, yy1 = dy1 * dy1;
  // Taps in the order of the sums: (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1).
  const __m256d d = _mm256_sqrt_pd(
      _mm256_add_pd(_mm256_set_pd(xx1, xx0, xx1, xx0), _mm256_set_pd(yy1, yy1, yy0, yy0)));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d a = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), d), d), d);
  const __m256d b = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(3.0), d), d);
  const __m256d w = _mm256_add_pd(_mm256_sub_pd(a, b), one);
  const __m128 weights = _mm256_cvtpd_ps(_mm256_and_pd(w, _mm256_cmp_pd(d, one, _CMP_LT_OQ)));
  const __m256 w256 = _mm256_castps128_ps256(weights);
  const __m256 wRow0 = _mm256_permutevar8x32_ps(w256, _mm256_set_epi32(1, 1, 1, 1, 0, 0, 0, 0));
  const __m256 wRow1 = _mm256_permutevar8x32_ps(w256, _mm256_set_epi32(3, 3, 3, 3, 2, 2, 2, 2));
  // Blue, green, red of both pixels of a row as words, the fourth lane of
  // each 1 (the weight's).
  const __m128i spread = _mm_set_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 5, 4, 3, -1, 2, 1, 0);
  const __m256 unit = _mm256_set_ps(1, 0, 0, 0, 1, 0, 0, 0);
  const auto *p0 = reinterpret_cast<const __m128i *>(s.At(fi, fj));
  const auto *p1 = reinterpret_cast<const __m128i *>(s.At(fi, fj + 1));
  const __m256 c0 = _mm256_or_ps(
      _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(_mm_loadl_epi64(p0), spread))),
      unit);
  const __m256 c1 = _mm256_or_ps(
      _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(_mm_loadl_epi64(p1), spread))),
      unit);
  const __m256 t0 = _mm256_mul_ps(wRow0, c0);
  const __m256 t1 = _mm256_mul_ps(wRow1, c1);
  __m128 acc = _mm_add_ps(_mm256_castps256_ps128(t0), _mm256_extractf128_ps(t0, 1));
  acc = _mm_add_ps(acc, _mm256_castps256_ps128(t1));
  acc = _mm_add_ps(acc, _mm256_extractf128_ps(t1, 1));
  StoreWeighted(acc, _mm_shuffle_ps(acc, acc, 0xFF), out);
}

// A lambda would not take the caller's instruction set along: the sampler
// is a class whose call operator is AVX2 code itself.
struct THermiteAvx2 {
  const TSource &S;
  VX_AVX2 void operator()(double fx, double fy, int32_t, int32_t, uint8_t *out) const {
    SampleHermiteAvx2(S, fx, fy, out);
  }
};

VX_AVX2 void RenderColumnsHermiteAvx2(const TSource &s, const TVxRotation3Geometry &g,
                                      const TVxRect &window, TVxPixels &dest, int32_t first,
                                      int32_t end, const TVxRowsDoneFn &done) {
  WalkColumns(g, window, dest, first, end, done, THermiteAvx2{s});
}
#endif

}  // namespace

std::optional<long double> LineAngleStep(const TVxPoint &start, const TVxPoint &end) {
  if (start.X == end.X || start.Y == end.Y) return std::nullopt;
  const long double dy = start.Y - end.Y, dx = start.X - end.X;
  return std::fabs(dy) < std::fabs(dx) ? std::atan(dy / dx) : std::atan(-dx / dy);
}

const TVxRadialFilter &RadialFilter(int32_t index) {
  return Filters[std::clamp(index, 0, RadialFilterCount - 1)];
}

void TVxRotation3Geometry::Column(int32_t x, double &fx, double &fy, double &stepX,
                                  double &stepY) const {
  const long double dx0 = (NewWidth - 1) / 2.0L, dy0 = (NewHeight - 1) / 2.0L;
  const long double sx0 = (SourceWidth - 1) / 2.0L, sy0 = (SourceHeight - 1) / 2.0L;
  const long double c = std::cos(Angle), s = std::sin(Angle);
  const auto at = [&](int32_t y, long double &px, long double &py) {
    px = (x - dx0) * c - (y - dy0) * s + sx0;
    py = (x - dx0) * s + (y - dy0) * c + sy0;
  };
  long double x0, y0, x1, y1;
  at(0, x0, y0);
  at(NewHeight - 1, x1, y1);
  const long double steps = std::max(NewHeight - 1, 1);
  fx = static_cast<double>(x0);
  fy = static_cast<double>(y0);
  stepX = static_cast<double>((x1 - x0) / steps);
  stepY = static_cast<double>((y1 - y0) / steps);
}

TVxRotation3Geometry Rotation3Geometry(int32_t sourceWidth, int32_t sourceHeight,
                                       long double angle) {
  TVxRotation3Geometry g;
  g.SourceWidth = sourceWidth;
  g.SourceHeight = sourceHeight;
  g.Angle = angle;
  const long double w = sourceWidth, h = sourceHeight;
  g.Diagonal = std::sqrt(w * w + h * h);
  g.BaseAngle = std::atan(h / (sourceWidth < 2 ? 1.0L : w));
  const long double cx =
      std::max(std::fabs(std::cos(angle + g.BaseAngle)), std::fabs(std::cos(angle - g.BaseAngle)));
  const long double sy =
      std::max(std::fabs(std::sin(angle + g.BaseAngle)), std::fabs(std::sin(angle - g.BaseAngle)));
  g.NewWidth = static_cast<int32_t>(std::nearbyint(g.Diagonal * cx));
  g.NewHeight = static_cast<int32_t>(std::nearbyint(g.Diagonal * sy));
  return g;
}

TVxOutsideMap Rotation3OutsideMap(const TVxRotation3Geometry &g) {
  TVxOutsideMap map;
  map.Width = g.NewWidth;
  map.Height = g.NewHeight;
  map.Cells.assign(static_cast<size_t>(g.NewWidth) * static_cast<size_t>(g.NewHeight), 0);
  for (int32_t x = 0; x < g.NewWidth; ++x) {
    double fx, fy, sx, sy;
    g.Column(x, fx, fy, sx, sy);
    for (int32_t y = 0; y < g.NewHeight; ++y) {
      const int32_t u = Nearest(fx), v = Nearest(fy);
      map.Cells[static_cast<size_t>(y) * static_cast<size_t>(g.NewWidth) + static_cast<size_t>(x)] =
          u < 0 || u >= g.SourceWidth || v < 0 || v >= g.SourceHeight;
      fx += sx;
      fy += sy;
    }
  }
  return map;
}

bool RenderRotation3(const TVxPixels &source, const TVxRotation3Geometry &g, int32_t filter,
                     const TVxRect &window, TVxPixels &dest, const TVxRowsDoneFn &progress) {
  return RenderRotation3With(BestRetouchCode(), source, g, filter, window, dest, progress);
}

bool RenderRotation3With(TRetouchCode code, const TVxPixels &source, const TVxRotation3Geometry &g,
                         int32_t filter, const TVxRect &window, TVxPixels &dest,
                         const TVxRowsDoneFn &progress) {
  if (source.Format != PixelFormat24 || dest.Format != PixelFormat24 || !source.Bits ||
      !dest.Bits || filter < 0 || filter >= RadialFilterCount)
    return false;
  if (window.IsEmpty() || window.Left < 0 || window.Top < 0 || window.Right > g.NewWidth ||
      window.Bottom > g.NewHeight || dest.Width < window.Width() || dest.Height < window.Height())
    return false;
  const TSource s{&source, std::min(g.SourceWidth, source.Width),
                  std::min(g.SourceHeight, source.Height)};
  const TVxRadialFilter &f = Filters[filter];
#if defined(__x86_64__)
  const bool avx2 = code == TRetouchCode::Avx2 && RetouchCodeAvailable(code);
#else
  (void)code;
#endif
  const TVxRowWorkFn work = [&](int32_t first, int32_t end, const TVxRowsDoneFn &done) {
    if (filter == RadialFilterNearest)
      RenderColumns<RadialFilterNearest>(s, f, g, window, dest, first, end, done);
#if defined(__x86_64__)
    else if (filter == RadialFilterHermite && avx2)
      RenderColumnsHermiteAvx2(s, g, window, dest, first, end, done);
#endif
    else if (filter == RadialFilterHermite)
      RenderColumns<RadialFilterHermite>(s, f, g, window, dest, first, end, done);
    else
      RenderColumns<-1>(s, f, g, window, dest, first, end, done);
  };
  SplitRows(window.Width(), window.Height(), work, progress);
  return true;
}

TVxRect FindAutoCropRect(const TVxOutsideMap &map) {
  const int32_t w = map.Width, h = map.Height;
  if (w < 1 || h < 1) return {};
  const auto clean = [&](int32_t x, int32_t y) { return !map.Outside(x, y); };
  const auto rowClean = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x)
      if (!clean(x, y)) return false;
    return true;
  };
  const auto columnClean = [&](int32_t x, int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y)
      if (!clean(x, y)) return false;
    return true;
  };
  const int32_t cx = w / 2, cy = h / 2;
  TVxRect r{cx, cy, cx, cy};
  while (r.Top > 0 && clean(cx, r.Top)) --r.Top;
  while (r.Bottom < h && clean(cx, r.Bottom)) ++r.Bottom;
  while (r.Left > 0 && clean(r.Left, cy)) --r.Left;
  while (r.Right < w && clean(r.Right, cy)) ++r.Right;
  // Without a clean centre every line next to the empty cross would count
  // as clean.
  if (r.IsEmpty()) return {};
  // The cross may end on unclean pixels, and its arms reach past the clean
  // area's corners: trim every edge that still holds one.
  while (r.Width() >= 2 && r.Height() >= 2) {
    bool moved = false;
    if (!rowClean(r.Top, r.Left, r.Right)) ++r.Top, moved = true;
    if (!rowClean(r.Bottom - 1, r.Left, r.Right)) --r.Bottom, moved = true;
    if (!columnClean(r.Left, r.Top, r.Bottom)) ++r.Left, moved = true;
    if (!columnClean(r.Right - 1, r.Top, r.Bottom)) --r.Right, moved = true;
    if (!moved) break;
  }
  for (bool moved = true; moved;) {
    moved = false;
    if (r.Top > 0 && rowClean(r.Top - 1, r.Left, r.Right)) --r.Top, moved = true;
    if (r.Bottom < h && rowClean(r.Bottom, r.Left, r.Right)) ++r.Bottom, moved = true;
    if (r.Left > 0 && columnClean(r.Left - 1, r.Top, r.Bottom)) --r.Left, moved = true;
    if (r.Right < w && columnClean(r.Right, r.Top, r.Bottom)) ++r.Right, moved = true;
  }
  return r;
}

void ApplyAutoCrop(TVxPixels &pixels, const TVxRect &rect) {
  const TVxRect area = IntersectRect(rect, pixels.GetBounds());
  if (area.IsEmpty()) return;
  const auto bytes = static_cast<size_t>(area.Width()) * static_cast<size_t>(pixels.BytesPerPixel);
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    std::memmove(pixels.PixelAddress(pixels.Left, pixels.Top + (y - area.Top)),
                 pixels.PixelAddress(area.Left, y), bytes);
}
