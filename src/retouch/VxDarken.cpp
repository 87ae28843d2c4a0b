/*
 * Darkens the part of a rectangle that lies on the surface, one row at a time. 24-bit rows go byte
 * by byte. 32-bit rows go two pixels to a 64-bit word, or eight to an AVX2 register, with the
 * leftover pixels passed to the word route.
 */
#include "retouch/VxDarken.h"

#include <algorithm>
#include <cstring>

#include "imaging/VxPixels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VX_AVX2 __attribute__((target("avx2")))
#endif

namespace {

// Two pixels of 32 bits at once: the even and the odd bytes are multiplied
// apart, so that each product has 16 bits to itself; the alpha byte's share
// is masked off, so alpha loses nothing.
inline uint64_t DarkenPair(uint64_t w, uint64_t amount) {
  // Low picks bytes 0, 2, 4 and 6 into their own 16-bit fields. An amount of at most 256 keeps
  // each product below 65536, so no field carries into the next.
  constexpr uint64_t Low = 0x00FF00FF00FF00FFull;
  constexpr uint64_t Colour = 0x00FFFFFF00FFFFFFull;
  // Shifting right by 8 leaves (c * amount) >> 8 in each field's low byte. The mask drops what
  // slid down from the field above.
  const uint64_t even = (((w & Low) * amount) >> 8) & Low;
  // Here the product's high byte already sits at the odd byte's position. For example, c 200 with
  // amount 92 gives 18400, a share of 71, so c becomes 129.
  const uint64_t odd = (((w >> 8) & Low) * amount) & ~Low;
  // Each byte of the share is at most the byte it comes off: no borrows.
  return w - ((even | odd) & Colour);
}

inline uint32_t DarkenOne(uint32_t w, uint32_t amount) {
  // The upper 32 bits are zero, so the pair formula darkens one pixel.
  return static_cast<uint32_t>(DarkenPair(w, amount));
}

void DarkenRow32(uint8_t *row, int32_t count, uint32_t amount) {
  int32_t i = 0;
  // memcpy reads and writes unaligned words. An odd last pixel goes through DarkenOne.
  for (; i + 2 <= count; i += 2, row += 8) {
    uint64_t w;
    std::memcpy(&w, row, 8);
    w = DarkenPair(w, amount);
    std::memcpy(row, &w, 8);
  }
  if (i < count) {
    uint32_t w;
    std::memcpy(&w, row, 4);
    w = DarkenOne(w, amount);
    std::memcpy(row, &w, 4);
  }
}

#if defined(__x86_64__)
VX_AVX2 void DarkenRow32Avx2(uint8_t *row, int32_t count, uint32_t amount) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  // The amount was held to 0..256, so it fits an int16 lane.
  const __m256i k = _mm256_set1_epi16(static_cast<int16_t>(amount));
  int32_t i = 0;
  for (; i + 8 <= count; i += 8, row += 32) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
    // 255 × 256 still fits the 16 bits of a lane.
    const __m256i even = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(w, low), k), 8);
    const __m256i odd = _mm256_andnot_si256(low, _mm256_mullo_epi16(_mm256_srli_epi16(w, 8), k));
    const __m256i share = _mm256_and_si256(_mm256_or_si256(even, odd), colour);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row), _mm256_sub_epi8(w, share));
  }
  // The remaining fewer than eight pixels take the word route.
  DarkenRow32(row, count - i, amount);
}
#endif

void DarkenRowBytes(uint8_t *row, int32_t count, int32_t bytesPerPixel, uint32_t amount) {
  for (int32_t x = 0; x < count; ++x, row += bytesPerPixel)
    for (int c = 0; c < 3; ++c) row[c] = static_cast<uint8_t>(row[c] - ((row[c] * amount) >> 8));
}

}  // namespace

void DarkenPixelsWith(TRetouchCode code, TVxPixels &pixels, const TVxRect &rect, int32_t amount) {
  const TVxRect area = IntersectRect(rect, pixels.GetBounds());
  if (area.IsEmpty() || pixels.Bits == nullptr) return;
  const int32_t bpp = pixels.BytesPerPixel;
  if (bpp != 3 && bpp != 4) return;
  // The clamp gives, for example, 300 → 256, which darkens to black. An amount of 0 changes
  // nothing, so it returns early.
  const auto k = static_cast<uint32_t>(std::clamp(amount, 0, 256));
  if (k == 0) return;
  // AVX2 is used only when it is asked for and the machine has it.
  const bool avx2 = code == TRetouchCode::Avx2 && RetouchCodeAvailable(code);
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    uint8_t *row = pixels.PixelAddress(area.Left, y);
    if (bpp == 3) {
      DarkenRowBytes(row, area.Width(), 3, k);
    } else {
#if defined(__x86_64__)
      if (avx2) {
        DarkenRow32Avx2(row, area.Width(), k);
        continue;
      }
#endif
      DarkenRow32(row, area.Width(), k);
    }
  }
  (void)avx2;
}

void DarkenPixels(TVxPixels &pixels, const TVxRect &rect, int32_t amount) {
  DarkenPixelsWith(BestRetouchCode(), pixels, rect, amount);
}
