// The box blur through integer sums.
//
// The floating-point definition rounds the mean of each column's window to
// float, sums those in double and rounds the quotient to float before the
// byte. With n rows and m columns in the window, each column mean is within
// 2^-17 of its exact quotient and the last rounding moves by at most 2^-17
// more, so the byte is that of the exact mean T = C / (n * m) of the integer
// box sum C whenever T lies further than 2^-16 + 2^-45 from a half. For odd
// n * m, T differs from any half by at least 1 / (2 * n * m) >= 10^-4, and
// C * (1 / (n * m)) in float is within 255 * 2^-23 < 3.1 * 10^-5 of T:
// rounding that product gives the byte. For even n * m (rows or columns whose
// window the image's edges cut) T can be a half: a product within 6.2 * 10^-5
// of one is worked out the floating-point way instead, which is exact here
// because every double sum of these column means is.
//
// The sums: each source row's horizontal window sums, as a running sum whose
// steps are added up eight values at a time (a prefix over the values three
// apart, one channel each), kept for the rows the vertical window spans;
// the vertical window adds the row entering and takes away the row leaving.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imaging/VxAvx2Blocks.h"
#include "retouch/VxBoxBlurRows.h"

namespace {

// At most this many pixels in a window: far enough from 1 / (2 * 32768),
// where the argument above ends, that only true halves need the slow way.
constexpr int64_t kMaxWindowPixels = 5000;
// Horizontal sums of up to this many bytes fit 16 bits.
constexpr int32_t kMaxSide = 257;

// Eight bytes from a and eight from b as sixteen 16-bit values, a's low.
VX_AVX2 inline __m256i WidenPair(const uint8_t *a, const uint8_t *b) {
  int64_t high;
  std::memcpy(&high, b, sizeof high);
  __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(a));
  return _mm256_cvtepu8_epi16(_mm_insert_epi64(pair, high, 1));
}

// out[i] = the sum of padded[j + 3 * side] - padded[j] over j <= i of i's
// channel (j = i, i - 3, ...), for i < values (a multiple of eight): the
// window sums of side pixels, the first starting side pixels into padded.
// Eight at a time: the steps of a block are added up within it, then the last
// sums of the block before are added to those of their channel. Two stretches
// of the row run side by side, one in each half of the registers, so that
// neither waits for its own carry.
VX_AVX2 void RunningSums(const uint8_t *padded, int32_t side, size_t values, uint16_t *out) {
  const __m256i carryOrder =
      _mm256_setr_epi8(10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 10, 11, 12,
                       13, 14, 15, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13);
  const size_t ahead = 3 * static_cast<size_t>(side);
  // The second stretch starts on a pixel and on a block of eight.
  const size_t half = values / 48 * 24;
  // Its carry: the three sums before it, each the whole window of its channel.
  uint16_t before[8] = {};
  for (size_t ch = 0; ch < 3 && half > 0; ++ch) {
    uint32_t sum = 0;
    for (size_t k = 1; k <= static_cast<size_t>(side); ++k) sum += padded[half - 3 + ch + 3 * k];
    before[5 + ch] = static_cast<uint16_t>(sum);
  }
  __m256i previous = _mm256_setr_m128i(_mm_setzero_si128(),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(before)));
  for (size_t i = 0; i < half; i += 8) {
    size_t j = half + i;
    __m256i steps = _mm256_sub_epi16(WidenPair(padded + i + ahead, padded + j + ahead),
                                     WidenPair(padded + i, padded + j));
    steps = _mm256_add_epi16(steps, _mm256_slli_si256(steps, 6));
    steps = _mm256_add_epi16(steps, _mm256_slli_si256(steps, 12));
    previous = _mm256_add_epi16(steps, _mm256_shuffle_epi8(previous, carryOrder));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm256_castsi256_si128(previous));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + j), _mm256_extracti128_si256(previous, 1));
  }
  // What the second stretch leaves over, on from its end.
  __m128i last = _mm256_extracti128_si256(previous, 1);
  if (half == 0) last = _mm_setzero_si128();
  const __m128i carry128 = _mm256_castsi256_si128(carryOrder);
  for (size_t i = 2 * half; i < values; i += 8) {
    __m128i enter =
        _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(padded + i + ahead)));
    __m128i leave =
        _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(padded + i)));
    __m128i steps = _mm_sub_epi16(enter, leave);
    steps = _mm_add_epi16(steps, _mm_slli_si128(steps, 6));
    steps = _mm_add_epi16(steps, _mm_slli_si128(steps, 12));
    last = _mm_add_epi16(steps, _mm_shuffle_epi8(last, carry128));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), last);
  }
}

// Row y's blue, green and red, three bytes a pixel, into out.
void CopyRow(const TBlurSource &image, int32_t y, size_t rowValues, uint8_t *out) {
  const uint8_t *p = image.Bits + static_cast<ptrdiff_t>(y) * image.Stride;
  if (image.BytesPerPixel == 3) {
    std::memcpy(out, p, rowValues);
    return;
  }
  const size_t step = static_cast<size_t>(image.BytesPerPixel);
  for (size_t i = 0; i < rowValues; i += 3, p += step) {
    out[i] = p[0];
    out[i + 1] = p[1];
    out[i + 2] = p[2];
  }
}

// The box sums of the vertical window over the rows' horizontal sums: 16
// bits wide where a whole window's bytes fit, else 32.
template <typename TSum>
class TIntegerWindow {
 public:
  TIntegerWindow(const TBlurSource &image, int32_t width, int32_t height, int32_t r)
      : Image(image),
        Height(height),
        Radius(r),
        Side(2 * r + 1),
        RowValues(static_cast<size_t>(width) * 3),
        PrefixValues((static_cast<size_t>(width + r) * 3 + 7) & ~size_t{7}),
        Slots(static_cast<size_t>(2 * r + 2)),
        Padded(static_cast<size_t>(width + 3 * r + 1) * 3 + 16, 0),
        Ring(Slots * PrefixValues, 0),
        Zeros(PrefixValues, 0),
        Sums(RowValues, 0) {}

  // Seeds the window as the step to firstRow finds it: centred on the row before.
  void Seed(int32_t firstRow) {
    int32_t from = std::max(0, firstRow - 1 - Radius);
    int32_t to = std::min(Height - 1, firstRow - 1 + Radius);
    for (int32_t y = from; y <= to; ++y) {
      const uint16_t *sums = RowSums(y);
      for (size_t i = 0; i < RowValues; ++i) Sums[i] = static_cast<TSum>(Sums[i] + sums[i]);
    }
    Count = std::max(0, to - from + 1);
  }

  // The horizontal sums of the rows entering and leaving the window as it
  // moves to centre row y (zeros where none does); rows arrive in order. The
  // caller moves the box sums.
  struct TStep {
    const uint16_t *Enter;
    const uint16_t *Leave;
  };
  TStep StepTo(int32_t y) {
    const uint16_t *leave = Zeros.data();
    const uint16_t *enter = Zeros.data();
    if (y - Radius > 0) {
      leave = SlotOf(y - Radius - 1);
      --Count;
    }
    if (y + Radius < Height) {
      enter = RowSums(y + Radius);
      ++Count;
    }
    return {enter, leave};
  }

  int32_t Rows() const { return Count; }
  TSum *BoxSums() { return Sums.data(); }

 private:
  const uint16_t *SlotOf(int32_t y) const {
    return Ring.data() + static_cast<size_t>(y) % Slots * PrefixValues + 3 * size_t(Radius);
  }
  // Row y's horizontal window sums (all channels) into its slot.
  const uint16_t *RowSums(int32_t y) {
    CopyRow(Image, y, RowValues, Padded.data() + 3 * static_cast<size_t>(Side));
    uint16_t *slot = Ring.data() + static_cast<size_t>(y) % Slots * PrefixValues;
    RunningSums(Padded.data(), Side, PrefixValues, slot);
    // The running sum starts Radius pixels before the image.
    return slot + 3 * static_cast<size_t>(Radius);
  }

  TBlurSource Image;
  int32_t Height;
  int32_t Radius;
  int32_t Side;
  size_t RowValues;
  size_t PrefixValues;
  size_t Slots;
  // One source row behind Side pixels of zeros, and zeros after it.
  std::vector<uint8_t> Padded;
  std::vector<uint16_t> Ring;
  std::vector<uint16_t> Zeros;
  std::vector<TSum> Sums;
  int32_t Count = 0;
};

// One byte the floating-point way, its column means straight from the source.
uint8_t FloatingByte(const TBlurSource &image, int32_t width, int32_t height, int32_t r, int32_t x,
                     int32_t y, int32_t ch) {
  int32_t top = std::max(0, y - r), bottom = std::min(height - 1, y + r);
  int32_t left = std::max(0, x - r), right = std::min(width - 1, x + r);
  const float rows = static_cast<float>(bottom - top + 1);
  double sum = 0.0;
  for (int32_t column = left; column <= right; ++column) {
    int32_t columnSum = 0;
    for (int32_t row = top; row <= bottom; ++row) {
      const uint8_t *p = image.Bits + static_cast<ptrdiff_t>(row) * image.Stride;
      columnSum += p[static_cast<ptrdiff_t>(column) * image.BytesPerPixel + ch];
    }
    sum += static_cast<double>(static_cast<float>(columnSum) / rows);
  }
  return RoundToByte(static_cast<float>(sum / static_cast<double>(right - left + 1)));
}

struct TBlurRow {
  const TBlurSource &Image;
  int32_t Width, Height, Radius, Y;

  uint8_t Floating(int32_t x, int32_t ch) const {
    return FloatingByte(Image, Width, Height, Radius, x, Y, ch);
  }

  // The byte of a box sum over pixels, for the value of pixel x, channel ch.
  uint8_t Byte(int32_t sum, int32_t pixels, size_t value) const {
    float q = static_cast<float>(sum) * (1.0f / static_cast<float>(pixels));
    // Adding and removing 1.5 * 2^23 rounds to nearest, halves to even.
    float nearest = (q + 12582912.0f) - 12582912.0f;
    if (std::fabs(q - nearest) >= 0.5f - 6.2e-5f) {
      return Floating(static_cast<int32_t>(value / 3), static_cast<int32_t>(value % 3));
    }
    return static_cast<uint8_t>(nearest);
  }
};

// Sixteen box sums moved by one row, as two vectors of eight 32-bit values.
VX_AVX2 inline void MoveSums(int32_t *sums, const uint16_t *enter, const uint16_t *leave,
                             __m256i &low, __m256i &high) {
  __m256i *halves[2] = {&low, &high};
  for (size_t half = 0; half < 2; ++half) {
    int32_t *p = sums + 8 * half;
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    s = _mm256_add_epi32(s, _mm256_cvtepu16_epi32(_mm_loadu_si128(
                                reinterpret_cast<const __m128i *>(enter + 8 * half))));
    s = _mm256_sub_epi32(s, _mm256_cvtepu16_epi32(_mm_loadu_si128(
                                reinterpret_cast<const __m128i *>(leave + 8 * half))));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), s);
    *halves[half] = s;
  }
}

VX_AVX2 inline __m256i MoveSums(uint16_t *sums, const uint16_t *enter, const uint16_t *leave) {
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sums));
  s = _mm256_add_epi16(s, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(enter)));
  s = _mm256_sub_epi16(s, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(leave)));
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(sums), s);
  return s;
}

VX_AVX2 inline void MoveSums(uint16_t *sums, const uint16_t *enter, const uint16_t *leave,
                             __m256i &low, __m256i &high) {
  __m256i s = MoveSums(sums, enter, leave);
  low = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(s));
  high = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s, 1));
}

// round(sum / divisor) for an odd divisor and sums of at most 255 * divisor,
// as ((sum + Bias) * Multiplier) >> (16 + Shift) in 16-bit lanes, where some
// multiplier gives the quotient for every such sum (tried on all of them).
struct TDivider {
  bool Exact = false;
  uint16_t Bias = 0;
  uint16_t Multiplier = 0;
  int32_t Shift = 0;
};

TDivider FindDivider(int32_t divisor) {
  const int32_t bias = (divisor - 1) / 2;
  const int32_t top = 255 * divisor + bias;
  if (divisor % 2 == 0 || top > 65535) return {};
  for (int32_t shift = 0; shift < 16; ++shift) {
    uint64_t multiplier =
        ((uint64_t{1} << (16 + shift)) + uint64_t(divisor) - 1) / uint64_t(divisor);
    if (multiplier > 65535) break;
    bool exact = true;
    for (int32_t x = 0; x <= top && exact; ++x) {
      exact = (uint64_t(x) * multiplier) >> (16 + shift) == uint64_t(x / divisor);
    }
    if (exact) return {true, static_cast<uint16_t>(bias), static_cast<uint16_t>(multiplier), shift};
  }
  return {};
}

// Sixteen bytes of uncut windows from sixteen 16-bit box sums.
VX_AVX2 inline __m128i DividedBytes(__m256i sums, const TDivider &divider) {
  __m256i q = _mm256_add_epi16(sums, _mm256_set1_epi16(static_cast<int16_t>(divider.Bias)));
  q = _mm256_mulhi_epu16(q, _mm256_set1_epi16(static_cast<int16_t>(divider.Multiplier)));
  q = _mm256_srl_epi16(q, _mm_cvtsi32_si128(divider.Shift));
  __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), 0x08);
  return _mm256_castsi256_si128(bytes);
}

// Eight bytes from eight box sums times the reciprocal of their pixels; with
// check, the lanes near a half are marked in doubtful.
VX_AVX2 inline __m256i Quotients(__m256i sums, __m256 reciprocal, bool check, int &doubtful) {
  __m256 q = _mm256_mul_ps(_mm256_cvtepi32_ps(sums), reciprocal);
  if (check) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 nearHalf = _mm256_set1_ps(0.5f - 6.2e-5f);
    __m256 nearest = _mm256_round_ps(q, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 distance = _mm256_andnot_ps(signBit, _mm256_sub_ps(q, nearest));
    doubtful = _mm256_movemask_ps(_mm256_cmp_ps(distance, nearHalf, _CMP_GE_OQ));
  }
  return _mm256_cvtps_epi32(q);
}

// The columns whose window the image's sides cut, each with its own pixels.
template <typename TSum>
void CutColumns(const TBlurRow &row, const TSum *sums, int32_t rows, uint8_t *out) {
  const int32_t width = row.Width, r = row.Radius;
  const int32_t innerFirst = std::min(r, width), innerEnd = std::max(innerFirst, width - r);
  auto cut = [&](int32_t x) {
    int32_t pixels = rows * (std::min(width - 1, x + r) - std::max(0, x - r) + 1);
    for (size_t ch = 0; ch < 3; ++ch) {
      size_t at = static_cast<size_t>(x) * 3 + ch;
      out[at] = row.Byte(sums[at], pixels, at);
    }
  };
  for (int32_t x = 0; x < innerFirst; ++x) cut(x);
  for (int32_t x = innerEnd; x < width; ++x) cut(x);
}

// Moves 16-bit box sums by one row of a full window of rows and writes the
// bytes with the exact divider.
VX_AVX2 void StepAndDivide(const TBlurRow &row, uint16_t *sums, const uint16_t *enter,
                           const uint16_t *leave, const TDivider &divider, uint8_t *out) {
  const size_t values = static_cast<size_t>(row.Width) * 3;
  size_t i = 0;
  for (; i + 16 <= values; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i),
                     DividedBytes(MoveSums(sums + i, enter + i, leave + i), divider));
  }
  for (; i < values; ++i) {
    sums[i] = static_cast<uint16_t>(sums[i] + enter[i] - leave[i]);
    out[i] = static_cast<uint8_t>(((uint32_t{sums[i]} + divider.Bias) * divider.Multiplier) >>
                                  (16 + divider.Shift));
  }
}

// Moves the box sums by one row and writes the bytes of the row they then
// describe. The vector loop divides every value by the pixels of an uncut
// window; the columns whose window the sides cut are done again after it.
template <typename TSum>
VX_AVX2 void StepAndRowBytes(const TBlurRow &row, TSum *sums, const uint16_t *enter,
                             const uint16_t *leave, int32_t rows, const TDivider &divider,
                             uint8_t *out) {
  const int32_t width = row.Width, r = row.Radius;
  if (divider.Exact && rows == 2 * r + 1) {
    if constexpr (sizeof(TSum) == 2) {
      StepAndDivide(row, sums, enter, leave, divider, out);
      CutColumns(row, sums, rows, out);
      return;
    }
  }
  const size_t values = static_cast<size_t>(width) * 3;
  const int32_t innerFirst = std::min(r, width), innerEnd = std::max(innerFirst, width - r);
  const size_t innerFrom = static_cast<size_t>(innerFirst) * 3;
  const size_t innerTo = static_cast<size_t>(innerEnd) * 3;
  const int32_t pixels = rows * (2 * r + 1);
  const bool check = pixels % 2 == 0;
  const __m256 reciprocal = _mm256_set1_ps(1.0f / static_cast<float>(pixels));
  size_t i = 0;
  for (; i + 16 <= values; i += 16) {
    int doubtful[2] = {0, 0};
    __m256i low, high;
    MoveSums(sums + i, enter + i, leave + i, low, high);
    low = Quotients(low, reciprocal, check, doubtful[0]);
    high = Quotients(high, reciprocal, check, doubtful[1]);
    __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
    __m128i bytes =
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), bytes);
    uint32_t marked = static_cast<uint32_t>(doubtful[0]) | static_cast<uint32_t>(doubtful[1]) << 8;
    while (marked != 0) {
      size_t at = i + static_cast<size_t>(__builtin_ctz(marked));
      marked &= marked - 1;
      if (at >= innerFrom && at < innerTo) out[at] = row.Byte(sums[at], pixels, at);
    }
  }
  for (; i < values; ++i) {
    sums[i] = static_cast<TSum>(sums[i] + enter[i] - leave[i]);
    out[i] = row.Byte(sums[i], pixels, i);
  }
  CutColumns(row, sums, rows, out);
}

// One blur over the rows of a band, a row at a time.
class TBlurPass {
 public:
  virtual ~TBlurPass() = default;
  virtual void Row(int32_t y) = 0;
};

template <typename TSum>
class TBlurPassOf final : public TBlurPass {
 public:
  TBlurPassOf(const TBlurSource &image, int32_t width, int32_t height, int32_t r, int32_t first,
              uint8_t *target)
      : Image(image),
        Width(width),
        Height(height),
        Radius(r),
        Target(target),
        Window(image, width, height, r),
        Divider(sizeof(TSum) == 2 ? FindDivider((2 * r + 1) * (2 * r + 1)) : TDivider{}) {
    Window.Seed(first);
  }

  void Row(int32_t y) override {
    typename TIntegerWindow<TSum>::TStep step = Window.StepTo(y);
    StepAndRowBytes({Image, Width, Height, Radius, y}, Window.BoxSums(), step.Enter, step.Leave,
                    Window.Rows(), Divider,
                    Target + static_cast<size_t>(y) * static_cast<size_t>(Width) * 3);
  }

 private:
  TBlurSource Image;
  int32_t Width, Height, Radius;
  uint8_t *Target;
  TIntegerWindow<TSum> Window;
  TDivider Divider;
};

// 16-bit box sums where a whole window's bytes fit them.
std::unique_ptr<TBlurPass> MakeBlurPass(const TBlurSource &image, int32_t width, int32_t height,
                                        int32_t r, int32_t first, uint8_t *target) {
  int64_t side = 2 * int64_t{r} + 1;
  if (255 * std::min<int64_t>(side, height) * std::min<int64_t>(side, width) <= 65535) {
    return std::make_unique<TBlurPassOf<uint16_t>>(image, width, height, r, first, target);
  }
  return std::make_unique<TBlurPassOf<int32_t>>(image, width, height, r, first, target);
}

}  // namespace

bool IntegerBoxBlurFits(int32_t width, int32_t height, int32_t r) {
  if (r > (kMaxSide - 1) / 2) return false;
  int64_t side = 2 * int64_t{r} + 1;
  return std::min<int64_t>(side, height) * std::min<int64_t>(side, width) <= kMaxWindowPixels;
}

void IntegerBoxBlurRowsAvx2(const TBlurSource &image, uint8_t *target, int32_t width,
                            int32_t height, int32_t r, int32_t first, int32_t end,
                            const std::function<void(int32_t)> &rowsDone) {
  std::unique_ptr<TBlurPass> pass = MakeBlurPass(image, width, height, r, first, target);
  for (int32_t y = first; y < end; ++y) {
    pass->Row(y);
    if (rowsDone) rowsDone(y + 1 - first);
  }
}

void IntegerBlurTwiceRowsAvx2(const TBlurSource &image, int32_t width, int32_t height, int32_t a,
                              int32_t b, uint8_t *copy, uint8_t *narrow, uint8_t *wide,
                              int32_t first, int32_t end,
                              const std::function<void(int32_t)> &rowsDone) {
  // The wider window reads a row first; the narrower one and the copy find it
  // in the cache a few rows later.
  if (a > b) {
    std::swap(a, b);
    std::swap(narrow, wide);
  }
  std::unique_ptr<TBlurPass> wider = MakeBlurPass(image, width, height, b, first, wide);
  std::unique_ptr<TBlurPass> narrower = MakeBlurPass(image, width, height, a, first, narrow);
  const size_t rowValues = static_cast<size_t>(width) * 3;
  for (int32_t y = first; y < end; ++y) {
    wider->Row(y);
    narrower->Row(y);
    if (copy != nullptr) CopyRow(image, y, rowValues, copy + static_cast<size_t>(y) * rowValues);
    if (rowsDone) rowsDone(y + 1 - first);
  }
}
