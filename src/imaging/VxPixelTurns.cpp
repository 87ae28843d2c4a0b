#include "imaging/VxPixelTurns.h"

#include <algorithm>
#include <cstring>

#include "base/VxRowBands.h"

#if defined(__x86_64__)
#include "imaging/VxAvx2Blocks.h"
#endif

namespace {

// A 24-bit pixel moved as 4 bytes: one load and one store instead of a
// 2-byte and a 1-byte move each. The byte after the pixel is read, and
// written over; the callers only do that where that byte lies inside the
// block and is written again afterwards.
inline void MovePixel4(uint8_t *to, const uint8_t *from) {
  uint32_t v;
  std::memcpy(&v, from, 4);
  std::memcpy(to, &v, 4);
}

inline void MovePixel3(uint8_t *to, const uint8_t *from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// A quarter turn of old into fresh (old's height by old's width), left
// (counter-clockwise) or right. Each row of fresh is a column of old,
// walked down (left) or up (right). The walk goes in square tiles, so that
// the source rows a tile touches stay in the cache while its rows are
// written, and four rows of fresh at a time, whose pixels lie side by side
// in each source row: one cache line read gives four pixels.
void TurnPortable(const TVxPixels &fresh, const TVxPixels &old, bool left) {
  constexpr int32_t TileWidth = 512, TileHeight = 16;
  const int32_t width = fresh.Width, height = fresh.Height;
  const ptrdiff_t step = left ? old.Stride : -static_cast<ptrdiff_t>(old.Stride);
  // Left: new (x, y) = old (W - 1 - y, x); right: new (x, y) = old (y, H - 1 - x).
  const auto columnOf = [&](int32_t y) { return left ? old.Width - 1 - y : y; };
  const auto source = [&](int32_t tx, int32_t column) {
    const int32_t row = left ? tx : old.Height - 1 - tx;
    return old.Bits + static_cast<ptrdiff_t>(row) * old.Stride + column * 3;
  };
  const auto target = [&](int32_t tx, int32_t y) {
    return fresh.Bits + static_cast<ptrdiff_t>(y) * fresh.Stride + tx * 3;
  };
  for (int32_t ty = 0; ty < height; ty += TileHeight) {
    const int32_t yEnd = std::min(ty + TileHeight, height);
    for (int32_t tx = 0; tx < width; tx += TileWidth) {
      const int32_t xEnd = std::min(tx + TileWidth, width);
      const int32_t count = xEnd - tx;
      // The last pixel of a row is followed by padding or the next row,
      // which is written already: it moves as 3 bytes.
      const int32_t wide = xEnd == width ? count - 1 : count;
      int32_t y = ty;
      // Four rows whose source columns end before old's last one (a 4-byte
      // read there could pass the block's end).
      for (; y + 4 <= yEnd; y += 4) {
        const int32_t first = std::min(columnOf(y), columnOf(y + 3));
        if (first + 3 >= old.Width - 1) break;
        const uint8_t *from = source(tx, first);
        uint8_t *to0 = target(tx, y), *to1 = target(tx, y + 1);
        uint8_t *to2 = target(tx, y + 2), *to3 = target(tx, y + 3);
        // Where each of the four rows finds its pixel among the four.
        const int32_t at0 = left ? 9 : 0, at1 = left ? 6 : 3, at2 = left ? 3 : 6;
        const int32_t at3 = left ? 0 : 9;
        int32_t i = 0;
        for (; i < wide; ++i, from += step, to0 += 3, to1 += 3, to2 += 3, to3 += 3) {
          MovePixel4(to0, from + at0);
          MovePixel4(to1, from + at1);
          MovePixel4(to2, from + at2);
          MovePixel4(to3, from + at3);
        }
        for (; i < count; ++i, from += step, to0 += 3, to1 += 3, to2 += 3, to3 += 3) {
          MovePixel3(to0, from + at0);
          MovePixel3(to1, from + at1);
          MovePixel3(to2, from + at2);
          MovePixel3(to3, from + at3);
        }
      }
      for (; y < yEnd; ++y) {
        uint8_t *to = target(tx, y);
        const int32_t column = columnOf(y);
        const uint8_t *from = source(tx, column);
        const int32_t n = column == old.Width - 1 ? 0 : wide;
        int32_t i = 0;
        for (; i < n; ++i, to += 3, from += step) MovePixel4(to, from);
        for (; i < count; ++i, to += 3, from += step) MovePixel3(to, from);
      }
    }
  }
}

// Pixel (x, y) of a surface counted from its first byte.
inline uint8_t *At(const TVxPixels &pixels, int32_t x, int32_t y) {
  return pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride + static_cast<ptrdiff_t>(x) * 3;
}

#if defined(__x86_64__)

// Four pixels of row a in the low lane and four of row b in the high one,
// each as four 32-bit lanes (the fourth byte zero); spread picks where the
// four lie among the 16 bytes read.
VX_AVX2 [[gnu::always_inline]] inline __m256i LoadPair(const uint8_t *a, const uint8_t *b,
                                                       __m256i spread) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
  return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), spread);
}

// A 4 x 4 transpose of 32-bit lanes in each half.
VX_AVX2 [[gnu::always_inline]] inline void Transpose4(__m256i v[4]) {
  const __m256i t0 = _mm256_unpacklo_epi32(v[0], v[1]), t1 = _mm256_unpackhi_epi32(v[0], v[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(v[2], v[3]), t3 = _mm256_unpackhi_epi32(v[2], v[3]);
  v[0] = _mm256_unpacklo_epi64(t0, t2);
  v[1] = _mm256_unpackhi_epi64(t0, t2);
  v[2] = _mm256_unpacklo_epi64(t1, t3);
  v[3] = _mm256_unpackhi_epi64(t1, t3);
}

// The eight pixels of v as 24 bytes at q, and 4 bytes past them written over.
VX_AVX2 [[gnu::always_inline]] inline void StoreEight(uint8_t *q, __m256i v) {
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                        0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_shuffle_epi8(v, pack);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(q), _mm256_castsi256_si128(packed));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(q + 12), _mm256_extracti128_si256(packed, 1));
}

// The 8 x 8 block of old at (column, row), as eight runs of eight pixels of
// fresh's rows at to[k]; 4 bytes past each run are written over. Its eight
// rows are taken in the order they appear in fresh's rows (bottom up for a
// right turn), rows 0-3 in the low halves and 4-7 in the high ones, so that
// two transposes within the halves leave each vector a run of one row.
VX_AVX2 [[gnu::always_inline]] inline void TurnBlock(const TVxPixels &old, bool left,
                                                     int32_t column, int32_t row, uint8_t *to,
                                                     ptrdiff_t pitch) {
  const __m256i first = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                         0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // Pixels 4-7 read from 8 bytes on, so nothing past the eighth is touched.
  const __m256i second = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1,
                                          4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  // Unrolled, so that the vectors stay in registers.
  const uint8_t *from[8];
#pragma GCC unroll 8
  for (int32_t j = 0; j < 8; ++j) from[j] = At(old, column, left ? row + j : row + 7 - j);
  __m256i low[4], high[4];
#pragma GCC unroll 4
  for (int32_t j = 0; j < 4; ++j) {
    low[j] = LoadPair(from[j], from[j + 4], first);
    high[j] = LoadPair(from[j] + 8, from[j + 4] + 8, second);
  }
  Transpose4(low);
  Transpose4(high);
#pragma GCC unroll 4
  for (int32_t k = 0; k < 4; ++k) {
    StoreEight(to + k * pitch, low[k]);
    StoreEight(to + (k + 4) * pitch, high[k]);
  }
}

// count bytes from to at. Whole cache lines of the target go around the
// cache: the turned image is far larger than it, and a line written whole
// need not be read first. The partial lines at both ends, which a
// neighbouring strip completes, are stored as usual.
VX_AVX2 [[gnu::always_inline]] inline void StreamRun(uint8_t *at, const uint8_t *from,
                                                     ptrdiff_t count) {
  const auto head = std::min<ptrdiff_t>(count, (64 - reinterpret_cast<uintptr_t>(at) % 64) % 64);
  std::memcpy(at, from, static_cast<size_t>(head));
  at += head, from += head, count -= head;
  for (; count >= 64; at += 64, from += 64, count -= 64) {
    const auto *v = reinterpret_cast<const __m256i *>(from);
    _mm256_stream_si256(reinterpret_cast<__m256i *>(at), _mm256_loadu_si256(v));
    _mm256_stream_si256(reinterpret_cast<__m256i *>(at + 32), _mm256_loadu_si256(v + 1));
  }
  std::memcpy(at, from, static_cast<size_t>(count));
}

// Block rows [first, end) of old (eight rows each), all whole block columns.
// They go in strips of StripBlocks block rows; a strip is walked column by
// column, its source lines fetched PrefetchColumns ahead (so many rows
// are more streams than the hardware follows). Each column of a strip gives
// eight runs of rows of fresh, side by side: they are gathered in a small
// buffer and then streamed out whole.
VX_AVX2 void TurnBlocksAvx2(const TVxPixels &fresh, const TVxPixels &old, bool left, int32_t first,
                            int32_t end) {
  constexpr int32_t StripBlocks = 8, PrefetchColumns = 64;
  // A block's run plus the 4 bytes its store writes past it.
  constexpr ptrdiff_t Pitch = StripBlocks * 24 + 32;
  alignas(64) uint8_t runs[8 * Pitch];
  const int32_t columns = old.Width / 8 * 8;
  const int32_t strips = (end - first + StripBlocks - 1) / StripBlocks;
  for (int32_t s = 0; s < strips; ++s) {
    // Left turns put old's rows left to right in fresh, right turns the other way.
    const int32_t top =
        left ? first + s * StripBlocks : std::max(first, end - (s + 1) * StripBlocks);
    const int32_t bottom = left ? std::min(end, top + StripBlocks) : end - s * StripBlocks;
    const int32_t x = left ? top * 8 : old.Height - bottom * 8;
    for (int32_t column = 0; column < columns; column += 8) {
      if (column + PrefetchColumns < columns)
        for (int32_t y = top * 8; y < bottom * 8; ++y)
          _mm_prefetch(reinterpret_cast<const char *>(At(old, column + PrefetchColumns, y)),
                       _MM_HINT_T0);
      // Left to right in the buffer: each run overwrites what the previous
      // one wrote past its end.
      for (int32_t i = 0; i < bottom - top; ++i)
        TurnBlock(old, left, column, 8 * (left ? top + i : bottom - 1 - i), runs + 24 * i, Pitch);
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t y = left ? old.Width - 1 - (column + k) : column + k;
        StreamRun(At(fresh, x, y), runs + k * Pitch, 24 * (bottom - top));
      }
    }
  }
  _mm_sfence();
}

// Reverses the order of 16 pixels held in three vectors (48 bytes): byte i
// of the result is byte 45 - 3 (i / 3) + i % 3 of the source, so each result
// vector gathers from two source vectors.
struct TReverseMasks {
  alignas(16) int8_t Bytes[3][3][16];  // [result vector][source vector][byte]
  constexpr TReverseMasks() : Bytes{} {
    for (int k = 0; k < 3; ++k)
      for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 16; ++i) {
          const int at = 16 * k + i, from = 45 - 3 * (at / 3) + at % 3;
          Bytes[k][m][i] = static_cast<int8_t>(from / 16 == m ? from % 16 : -1);
        }
  }
};
constexpr TReverseMasks ReverseMasks;

VX_AVX2 inline void Reverse16(__m128i v[3]) {
  __m128i out[3];
  for (int k = 0; k < 3; ++k) {
    __m128i sum = _mm_setzero_si128();
    for (int m = 0; m < 3; ++m) {
      const auto *mask = reinterpret_cast<const __m128i *>(ReverseMasks.Bytes[k][m]);
      sum = _mm_or_si128(sum, _mm_shuffle_epi8(v[m], _mm_load_si128(mask)));
    }
    out[k] = sum;
  }
  v[0] = out[0], v[1] = out[1], v[2] = out[2];
}

VX_AVX2 inline void Load16(__m128i v[3], const uint8_t *p) {
  for (int m = 0; m < 3; ++m) v[m] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * m));
}

VX_AVX2 inline void Store16(uint8_t *p, const __m128i v[3]) {
  for (int m = 0; m < 3; ++m) _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 16 * m), v[m]);
}

// Swaps runs of 16 pixels from both ends of a row, each reversed, while two
// runs fit between them; returns how many pixels each end did.
VX_AVX2 int32_t MirrorRowAvx2(uint8_t *row, int32_t width) {
  int32_t done = 0;
  for (; width - 2 * done >= 32; done += 16) {
    uint8_t *left = row + 3 * done, *right = row + 3 * (width - done - 16);
    __m128i a[3], b[3];
    Load16(a, left);
    Load16(b, right);
    Reverse16(a);
    Reverse16(b);
    Store16(left, b);
    Store16(right, a);
  }
  return done;
}

#endif

// Old's pixels in [left, right) x [top, bottom), one at a time.
void TurnPixels(const TVxPixels &fresh, const TVxPixels &old, bool left, const TVxRect &area) {
  for (int32_t y = area.Top; y < area.Bottom; ++y)
    for (int32_t x = area.Left; x < area.Right; ++x) {
      uint8_t *to = left ? At(fresh, y, old.Width - 1 - x) : At(fresh, old.Height - 1 - y, x);
      MovePixel3(to, At(old, x, y));
    }
}

}  // namespace

void QuarterTurnWith(TVectorCode code, TVxPixels &fresh, const TVxPixels &old, bool left) {
#if defined(__x86_64__)
  if (code == TVectorCode::Avx2 && VectorCodeAvailable(code)) {
    const int32_t fullColumns = old.Width / 8 * 8, fullRows = old.Height / 8 * 8;
    // Two bands of block rows write separate columns of fresh.
    SplitRows(fullRows / 8, old.Width * 8,
              [&](int32_t first, int32_t end, const TVxRowsDoneFn &) {
                TurnBlocksAvx2(fresh, old, left, first, end);
              },
              {});
    TurnPixels(fresh, old, left, {fullColumns, 0, old.Width, old.Height});
    TurnPixels(fresh, old, left, {0, fullRows, fullColumns, old.Height});
    return;
  }
#else
  (void)code;
#endif
  TurnPortable(fresh, old, left);
}

void QuarterTurn(TVxPixels &fresh, const TVxPixels &old, bool left) {
  QuarterTurnWith(BestVectorCode(), fresh, old, left);
}

void MirrorRowsWith(TVectorCode code, TVxPixels &pixels) {
  const bool vector = code == TVectorCode::Avx2 && VectorCodeAvailable(code);
  // Rows are independent: two bands of them, one on each core.
  SplitRows(pixels.Height, pixels.Width,
            [&](int32_t first, int32_t end, const TVxRowsDoneFn &) {
              for (int32_t y = first; y < end; ++y) {
                uint8_t *row = At(pixels, 0, y);
                int32_t done = 0;
#if defined(__x86_64__)
                if (vector) done = MirrorRowAvx2(row, pixels.Width);
#else
      (void)vector;
#endif
                uint8_t *left = row + 3 * done, *right = row + 3 * (pixels.Width - 1 - done);
                for (; left < right; left += 3, right -= 3) {
                  std::swap(left[0], right[0]);
                  std::swap(left[1], right[1]);
                  std::swap(left[2], right[2]);
                }
              }
            },
            {});
}

void MirrorRows(TVxPixels &pixels) { MirrorRowsWith(BestVectorCode(), pixels); }
