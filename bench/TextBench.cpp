// The text tool's re-render after a handle drag: the text's coverage (two
// lines rasterised at 32 points, 420 x 74) stretched to a 2000 x 600
// rectangle, the previous preview restored from the backup and the new one
// blended into a 3000 x 2000 photo, in a chosen colour and in the inverse.
// The whole must stay within about 10 ms for the rectangle to follow the
// pointer; bench_opencv_text puts cv::resize of the same mask beside it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "TextBenchMask.h"
#include "imaging/VxPixels.h"
#include "retouch/VxTextBlend.h"

namespace {

constexpr TVxRect PhotoBounds{0, 0, 3000, 2000};
constexpr TVxRect TextRect{400, 500, 2400, 1100};

TVxPixelBuffer &Filled(TVxPixelBuffer &buffer) {
  buffer.SetFormatAndBounds(PixelFormat24, PhotoBounds);
  for (int32_t y = 0; y < PhotoBounds.Bottom; ++y) {
    uint8_t *row = buffer.PixelAddress(0, y);
    for (int32_t i = 0; i < PhotoBounds.Right * 3; ++i)
      row[i] = static_cast<uint8_t>(i * 7 + y * 3);
  }
  return buffer;
}

void BM_TextStretch(benchmark::State &state) {
  const std::vector<uint8_t> &text = TextCoverage();
  TVxPixelMask mask;
  for (auto _ : state) {
    StretchCoverage(text.data(), TextCoverageWidth, TextCoverageHeight, TextCoverageWidth,
                    TextRect.Width(), TextRect.Height(), mask);
    benchmark::DoNotOptimize(mask.Data);
  }
}
BENCHMARK(BM_TextStretch)->Unit(benchmark::kMicrosecond);

void BM_TextRestore(benchmark::State &state) {
  TVxPixelBuffer image, backup;
  Filled(image);
  Filled(backup);
  for (auto _ : state) {
    CopyPixelRows(image, backup, TextRect);
    benchmark::DoNotOptimize(image.Bits);
  }
}
BENCHMARK(BM_TextRestore)->Unit(benchmark::kMicrosecond);

// Arg: the colour mode (0 chosen colour, 1 inverse with MaxInverse).
void BM_TextBlend(benchmark::State &state) {
  TVxPixelBuffer image;
  Filled(image);
  const std::vector<uint8_t> &text = TextCoverage();
  TVxPixelMask mask;
  StretchCoverage(text.data(), TextCoverageWidth, TextCoverageHeight, TextCoverageWidth,
                  TextRect.Width(), TextRect.Height(), mask);
  const bool inverse = state.range(0) != 0;
  const TVxTextPaint paint{
      TextRect, false, false, inverse ? TextColourInverted : TextColourSelected, 0xC03020, inverse};
  for (auto _ : state) {
    BlendTextMask(image, mask, paint);
    benchmark::DoNotOptimize(image.Bits);
  }
}
BENCHMARK(BM_TextBlend)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a handle drag costs: stretch, restore and blend, mirrored, as the
// tool runs them for each pointer move.
void BM_TextRerender(benchmark::State &state) {
  TVxPixelBuffer image, backup;
  Filled(image);
  Filled(backup);
  const std::vector<uint8_t> &text = TextCoverage();
  TVxPixelMask mask;
  const bool inverse = state.range(0) != 0;
  const TVxTextPaint paint{
      TextRect, true, false, inverse ? TextColourInverted : TextColourSelected, 0xC03020, inverse};
  for (auto _ : state) {
    StretchCoverage(text.data(), TextCoverageWidth, TextCoverageHeight, TextCoverageWidth,
                    TextRect.Width(), TextRect.Height(), mask);
    CopyPixelRows(image, backup, TextRect);
    BlendTextMask(image, mask, paint);
    benchmark::DoNotOptimize(image.Bits);
  }
}
BENCHMARK(BM_TextRerender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
