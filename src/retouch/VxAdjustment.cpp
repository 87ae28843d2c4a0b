#include "retouch/VxAdjustment.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/VxTypes.h"
#include "imaging/VxPixels.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics start their results from a deliberately
// undefined register, which its own flow analysis then reports.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#define VX_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))
#endif

// --- tables ------------------------------------------------------------------

TLine TLine::Through(double x1, double y1, double x2, double y2) {
  TLine line;
  line.A = y2 - y1;
  line.B = x1 - x2;
  line.C = -(x1 * line.A + y1 * line.B);
  return line;
}

TVxLut LineTable(double px, double py, double qx, double qy) {
  if (std::fabs(px - qx) <= 0.001) qx = px + 0.001;
  const TLine line = TLine::Through(px, py, qx, qy);
  TVxLut table{};
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = ClampToByte(line.YAt(i));
  return table;
}

namespace {

// num / den for i = 0..255, each formed exactly in doubles (the mean is a
// float, the strengths small integers) and divided once: the quotient is
// correctly rounded, so a value exactly halfway between two bytes is found
// as such and rounds to even, and no other value can pass for one.
template <class TNumerator>
TVxLut ExactLineTable(TNumerator numerator, double denominator) {
  TVxLut table{};
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] = ClampToByte(numerator(static_cast<double>(i)) / denominator);
  return table;
}

}  // namespace

// The line through (-d, 0) and (255 - d, 255): i + d, d = strength × 255 / 50.
TVxLut BrightnessTable(int32_t strength) {
  const double a = strength;
  return ExactLineTable([a](double i) { return 50 * i + 255 * a; }, 50);
}

// The line through the points P and Q of the definition, which pass through
// (mean, mean): below 0 its slope is (50 + a) / 50, from 0 on 50 / (50 - a).
// At 50 both points have the mean as x and the 0.001 rule makes the line a
// threshold.
TVxLut ContrastTable(int32_t strength, double mean) {
  const double a = strength, m = mean;
  if (strength < 0)
    return ExactLineTable([a, m](double i) { return 50 * m + (50 + a) * (i - m); }, 50);
  if (strength < 50)
    return ExactLineTable([a, m](double i) { return (50 - a) * m + 50 * (i - m); }, 50 - a);
  const double d = strength * 255.0 / 50;
  return LineTable(d * m / 255, 0, 255 - d * (255 - m) / 255, 255);
}

TVxLut GammaTable(int32_t strength) {
  const double g =
      strength <= 0 ? 1 - strength * 2.333 / 50 : 1 - strength * 0.69996999699969997 / 50;
  TVxLut table{};
  // 0^g is 0 for every exponent the strengths give.
  for (int i = 1; i < 256; ++i)
    table[static_cast<size_t>(i)] =
        static_cast<uint8_t>(RoundHalfEven(255 * std::pow(i / 255.0, g)));
  return table;
}

// --- means -------------------------------------------------------------------

TVxChannelMeans ChannelMeans(const TVxPixels &pixels) {
  TVxChannelMeans means;
  if (!pixels.Bits || pixels.Width <= 0 || pixels.Height <= 0 || pixels.BytesPerPixel < 3)
    return means;
  // Each sum is rounded to a float after every addition, in this order; a
  // wider sum would give other means on large photos.
  float blue = 0, green = 0, red = 0;
  const int32_t step = pixels.BytesPerPixel;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const uint8_t *p = pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride;
    for (int32_t x = 0; x < pixels.Width; ++x, p += step) {
      blue += static_cast<float>(p[0]);
      green += static_cast<float>(p[1]);
      red += static_cast<float>(p[2]);
    }
  }
  const double scale = (1.0 / pixels.Width) / pixels.Height;
  means.Blue = static_cast<float>(blue * scale);
  means.Green = static_cast<float>(green * scale);
  means.Red = static_cast<float>(red * scale);
  return means;
}

// --- lookups -----------------------------------------------------------------

namespace {

bool SameLayout(const TVxPixels &source, const TVxPixels &target) {
  return source.Bits && target.Bits && source.BytesPerPixel == 3 && target.BytesPerPixel == 3 &&
         source.GetBounds() == target.GetBounds();
}

const uint8_t *SourceRow(const TVxPixels &pixels, int32_t y) {
  return pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride;
}

uint8_t *TargetRow(TVxPixels &pixels, int32_t y) {
  return pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride;
}

void LutRow(const uint8_t *src, uint8_t *dst, int32_t width, const TVxLut &blue,
            const TVxLut &green, const TVxLut &red) {
  for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
    const uint8_t b = blue[src[0]], g = green[src[1]], r = red[src[2]];
    dst[0] = b;
    dst[1] = g;
    dst[2] = r;
  }
}

#if defined(__x86_64__)
// The three tables as four 64-byte quarters each; a byte's channel repeats
// every three bytes, and a 64-byte step moves that pattern on by one.
struct TLutsAvx512 {
  __m512i Quarter[3][4];
  __mmask64 Green[3];
  __mmask64 Red[3];
};

VX_AVX512 TLutsAvx512 PrepareLutsAvx512(const TVxLut &blue, const TVxLut &green,
                                        const TVxLut &red) {
  TLutsAvx512 luts{};
  const TVxLut *tables[3] = {&blue, &green, &red};
  for (int c = 0; c < 3; ++c)
    for (int q = 0; q < 4; ++q) luts.Quarter[c][q] = _mm512_loadu_si512(tables[c]->data() + 64 * q);
  for (int phase = 0; phase < 3; ++phase) {
    uint64_t g = 0, r = 0;
    for (int j = 0; j < 64; ++j) {
      const int channel = (phase + j) % 3;
      if (channel == 1) g |= uint64_t{1} << j;
      if (channel == 2) r |= uint64_t{1} << j;
    }
    luts.Green[phase] = g;
    luts.Red[phase] = r;
  }
  return luts;
}

VX_AVX512 inline __m512i Lookup(const __m512i *quarter, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(quarter[0], index, quarter[1]);
  const __m512i high = _mm512_permutex2var_epi8(quarter[2], index, quarter[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

VX_AVX512 inline __m512i LookupChunk(const TLutsAvx512 &luts, __m512i bytes, int phase) {
  const __m512i b = Lookup(luts.Quarter[0], bytes);
  const __m512i g = Lookup(luts.Quarter[1], bytes);
  const __m512i r = Lookup(luts.Quarter[2], bytes);
  return _mm512_mask_blend_epi8(luts.Red[phase], _mm512_mask_blend_epi8(luts.Green[phase], b, g),
                                r);
}

VX_AVX512 void LutRowAvx512(const TLutsAvx512 &luts, const uint8_t *src, uint8_t *dst,
                            int32_t width) {
  const int64_t bytes = int64_t{width} * 3;
  int64_t i = 0;
  int phase = 0;
  for (; i + 64 <= bytes; i += 64) {
    const __m512i chunk = _mm512_loadu_si512(src + i);
    _mm512_storeu_si512(dst + i, LookupChunk(luts, chunk, phase));
    phase = phase == 2 ? 0 : phase + 1;
  }
  if (i < bytes) {
    const __mmask64 tail = (uint64_t{1} << (bytes - i)) - 1;
    const __m512i chunk = _mm512_maskz_loadu_epi8(tail, src + i);
    _mm512_mask_storeu_epi8(dst + i, tail, LookupChunk(luts, chunk, phase));
  }
}
#endif

}  // namespace

void ApplyLutsWith(TRetouchCode code, const TVxPixels &source, TVxPixels &target,
                   const TVxLut &blue, const TVxLut &green, const TVxLut &red) {
  if (!SameLayout(source, target)) return;
  const int32_t width = source.Width;
#if defined(__x86_64__)
  if (code == TRetouchCode::Avx512 && RetouchCodeAvailable(code)) {
    const TLutsAvx512 luts = PrepareLutsAvx512(blue, green, red);
    SplitRows(source.Height, width,
              [&](int32_t first, int32_t end, const TVxRowsDoneFn &) {
                for (int32_t y = first; y < end; ++y)
                  LutRowAvx512(luts, SourceRow(source, y), TargetRow(target, y), width);
              },
              {});
    return;
  }
#endif
  (void)code;
  SplitRows(source.Height, width,
            [&](int32_t first, int32_t end, const TVxRowsDoneFn &) {
              for (int32_t y = first; y < end; ++y)
                LutRow(SourceRow(source, y), TargetRow(target, y), width, blue, green, red);
            },
            {});
}

void ApplyLuts(const TVxPixels &source, TVxPixels &target, const TVxLut &blue, const TVxLut &green,
               const TVxLut &red) {
  ApplyLutsWith(BestWideRetouchCode(), source, target, blue, green, red);
}

// --- saturation --------------------------------------------------------------

namespace {

// One pixel (b, g, r in p), as the definition has it: a few comparisons and
// doubles; the vector code below does the same operations in the same order.
inline void SaturatePixel(const uint8_t *p, uint8_t *q, const int32_t strength[3]) {
  const int b = p[0], g = p[1], r = p[2];
  // Wins of each channel over the others; the earlier channel wins ties.
  const int winsB = (b >= g) + (b >= r);
  const int winsG = (b < g) + (g >= r);
  const int winsR = (b < r) + (g < r);
  const int vmax = std::max({b, g, r});
  const int vmin = std::min({b, g, r});
  const int vmid = b + g + r - vmax - vmin;
  const int maxChannel = winsB == 2 ? 0 : (winsG == 2 ? 1 : 2);
  const int e = strength[maxChannel];
  q[0] = p[0];
  q[1] = p[1];
  q[2] = p[2];
  if (vmax == vmin || e == 0) return;
  const double f = static_cast<double>(vmax - vmin) / vmax;
  const double f2 = e < 0 ? f + f * e / 50 : f + e * (1 - f) / 50;
  const double n = (1 - f2) * vmax;
  const uint8_t newMin = ClampToByte(n);
  const uint8_t newMid =
      ClampToByte((n - vmin) * static_cast<double>(vmax - vmid) / (vmax - vmin) + vmid);
  const int wins[3] = {winsB, winsG, winsR};
  for (int c = 0; c < 3; ++c)
    if (wins[c] == 1)
      q[c] = newMid;
    else if (wins[c] == 0)
      q[c] = newMin;
}

void SaturateRow(const uint8_t *src, uint8_t *dst, int32_t width, const int32_t strength[3]) {
  for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) SaturatePixel(src, dst, strength);
}

#if defined(__x86_64__)
// Doubles clamped to 0..255 and rounded halves to even, as ClampToByte.
VX_AVX512 inline __m256i ToBytesAvx512(__m512d value) {
  const __m512d clamped =
      _mm512_min_pd(_mm512_max_pd(value, _mm512_setzero_pd()), _mm512_set1_pd(255.0));
  return _mm512_cvtpd_epi32(
      _mm512_roundscale_pd(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// A channel's new values: kept where it is the largest (or the pixel is
// copied), the new minimum where it is the least, else the new middle.
VX_AVX512 inline __m256i ChannelAvx512(__m256i value, __m256i newMin, __m256i newMid, __mmask8 kept,
                                       __mmask8 least) {
  return _mm256_mask_mov_epi32(_mm256_mask_mov_epi32(newMid, least, newMin), kept, value);
}

// Eight pixels (24 bytes) at once.
VX_AVX512 inline void SaturateEightAvx512(const uint8_t *src, uint8_t *dst, __mmask32 bytes,
                                          const int32_t strength[3]) {
  // Blue bytes to 0..7, green to 8..15, red to 16..23, and back.
  const __m256i split = _mm256_setr_epi8(0, 3, 6, 9, 12, 15, 18, 21, 1, 4, 7, 10, 13, 16, 19, 22, 2,
                                         5, 8, 11, 14, 17, 20, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i join = _mm256_setr_epi8(0, 8, 16, 1, 9, 17, 2, 10, 18, 3, 11, 19, 4, 12, 20, 5, 13,
                                        21, 6, 14, 22, 7, 15, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i raw = _mm256_maskz_loadu_epi8(bytes, src);
  const __m256i planes = _mm256_permutexvar_epi8(split, raw);
  const __m128i low = _mm256_castsi256_si128(planes);
  const __m256i b = _mm256_cvtepu8_epi32(low);
  const __m256i g = _mm256_cvtepu8_epi32(_mm_srli_si128(low, 8));
  const __m256i r = _mm256_cvtepu8_epi32(_mm256_extracti128_si256(planes, 1));

  const __mmask8 bGeG = _mm256_cmpge_epi32_mask(b, g);
  const __mmask8 bGeR = _mm256_cmpge_epi32_mask(b, r);
  const __mmask8 gGeR = _mm256_cmpge_epi32_mask(g, r);
  const __mmask8 maxB = bGeG & bGeR;
  const __mmask8 maxG = static_cast<__mmask8>(~bGeG & gGeR);
  const __mmask8 maxR = static_cast<__mmask8>(~maxB & ~maxG);
  // Least: no wins.
  const __mmask8 minB = static_cast<__mmask8>(~bGeG & ~bGeR);
  const __mmask8 minG = static_cast<__mmask8>(bGeG & ~gGeR);
  const __mmask8 minR = static_cast<__mmask8>(bGeR & gGeR);

  const __m256i vmax = _mm256_max_epi32(b, _mm256_max_epi32(g, r));
  const __m256i vmin = _mm256_min_epi32(b, _mm256_min_epi32(g, r));
  const __m256i vmid =
      _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(b, _mm256_add_epi32(g, r)), vmax), vmin);
  __m256i e = _mm256_set1_epi32(strength[2]);
  e = _mm256_mask_mov_epi32(e, maxG, _mm256_set1_epi32(strength[1]));
  e = _mm256_mask_mov_epi32(e, maxB, _mm256_set1_epi32(strength[0]));
  const __mmask8 keep = static_cast<__mmask8>(_mm256_cmpeq_epi32_mask(vmax, vmin) |
                                              _mm256_cmpeq_epi32_mask(e, _mm256_setzero_si256()));
  if (keep == 0xFF) {
    _mm256_mask_storeu_epi8(dst, bytes, raw);
    return;
  }
  const __mmask8 negative = _mm256_cmplt_epi32_mask(e, _mm256_setzero_si256());

  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d fifty = _mm512_set1_pd(50.0);
  const __m512d dmax = _mm512_cvtepi32_pd(vmax);
  const __m512d dmin = _mm512_cvtepi32_pd(vmin);
  const __m512d dmid = _mm512_cvtepi32_pd(vmid);
  const __m512d de = _mm512_cvtepi32_pd(e);
  // Grey lanes divide 0 by their maximum, or 0 by 1 when that is 0 as well;
  // they are copied in the end.
  const __m512d range = _mm512_cvtepi32_pd(_mm256_sub_epi32(vmax, vmin));
  const __m512d safeMax = _mm512_max_pd(dmax, one);
  const __m512d f = _mm512_div_pd(range, safeMax);
  const __m512d product =
      _mm512_mask_mov_pd(_mm512_mul_pd(de, _mm512_sub_pd(one, f)), negative, _mm512_mul_pd(f, de));
  const __m512d f2 = _mm512_add_pd(f, _mm512_div_pd(product, fifty));
  const __m512d n = _mm512_mul_pd(_mm512_sub_pd(one, f2), dmax);
  const __m512d safeRange = _mm512_max_pd(range, one);
  const __m512d mid = _mm512_add_pd(
      _mm512_div_pd(_mm512_mul_pd(_mm512_sub_pd(n, dmin), _mm512_sub_pd(dmax, dmid)), safeRange),
      dmid);
  const __m256i newMin = ToBytesAvx512(n);
  const __m256i newMid = ToBytesAvx512(mid);

  const __m128i outB = _mm256_cvtepi32_epi8(ChannelAvx512(b, newMin, newMid, maxB | keep, minB));
  const __m128i outG = _mm256_cvtepi32_epi8(ChannelAvx512(g, newMin, newMid, maxG | keep, minG));
  const __m128i outR = _mm256_cvtepi32_epi8(ChannelAvx512(r, newMin, newMid, maxR | keep, minR));
  const __m256i planesOut =
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(outB, outG)), outR, 1);
  _mm256_mask_storeu_epi8(dst, bytes, _mm256_permutexvar_epi8(join, planesOut));
}

VX_AVX512 void SaturateRowAvx512(const uint8_t *src, uint8_t *dst, int32_t width,
                                 const int32_t strength[3]) {
  int32_t x = 0;
  for (; x + 8 <= width; x += 8, src += 24, dst += 24)
    SaturateEightAvx512(src, dst, 0xFFFFFF, strength);
  if (x < width) SaturateEightAvx512(src, dst, (1u << ((width - x) * 3)) - 1, strength);
}
#endif

}  // namespace

void SaturatePixelsWith(TRetouchCode code, const TVxPixels &source, TVxPixels &target,
                        const TVxStrengths &strengths, const TVxRowsDoneFn &rowsDone) {
  if (!SameLayout(source, target)) return;
  const int32_t strength[3] = {strengths.Blue, strengths.Green, strengths.Red};
  const int32_t width = source.Width;
  bool wide = false;
#if defined(__x86_64__)
  wide = code == TRetouchCode::Avx512 && RetouchCodeAvailable(code);
#endif
  (void)code;
  SplitRows(
      source.Height, width,
      [&](int32_t first, int32_t end, const TVxRowsDoneFn &done) {
        for (int32_t y = first; y < end; ++y) {
          const uint8_t *src = SourceRow(source, y);
          uint8_t *dst = TargetRow(target, y);
#if defined(__x86_64__)
          if (wide)
            SaturateRowAvx512(src, dst, width, strength);
          else
#endif
            SaturateRow(src, dst, width, strength);
          done(y - first + 1);
        }
      },
      rowsDone);
}

void SaturatePixels(const TVxPixels &source, TVxPixels &target, const TVxStrengths &strengths,
                    const TVxRowsDoneFn &rowsDone) {
  SaturatePixelsWith(BestWideRetouchCode(), source, target, strengths, rowsDone);
}

// --- reduction ---------------------------------------------------------------

int32_t ReductionPercent(int32_t width, int32_t height) {
  // 64 bits: past 46,341 pixels square the product leaves 32 bits.
  const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
  return Round(std::sqrt(static_cast<double>(pixels) / 1048576) * 100);
}

int32_t ReducedSide(int32_t side, int32_t percent) {
  return percent > 0 ? Round(side * 100.0 / percent) : side;
}
