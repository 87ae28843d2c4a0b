// The crop tool's shading of a full-screen view canvas (1600 x 1000, 32-bit),
// as every repaint with a shown rectangle darkens it: the byte loop of the
// formula beside the word pass and the AVX2 pass.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "imaging/VxPixels.h"
#include "retouch/VxDarken.h"

namespace {

constexpr TVxRect Canvas{0, 0, 1600, 1000};

TVxPixelBuffer &CanvasPixels() {
  static TVxPixelBuffer pixels(PixelFormat32Alpha, Canvas);
  static const bool filled = [] {
    for (int32_t y = 0; y < Canvas.Bottom; ++y) {
      uint8_t *row = pixels.PixelAddress(0, y);
      for (int32_t i = 0; i < Canvas.Right * 4; ++i) row[i] = static_cast<uint8_t>(i * 7 + y);
    }
    return true;
  }();
  (void)filled;
  return pixels;
}

void BM_DarkenLiteral(benchmark::State &state) {
  TVxPixelBuffer &pixels = CanvasPixels();
  for (auto _ : state) {
    for (int32_t y = 0; y < Canvas.Bottom; ++y) {
      uint8_t *p = pixels.PixelAddress(0, y);
      for (int32_t x = 0; x < Canvas.Right; ++x, p += 4)
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<uint8_t>(p[c] - ((p[c] * CropShadeAmount) >> 8));
    }
    benchmark::DoNotOptimize(pixels.Bits);
  }
}
BENCHMARK(BM_DarkenLiteral)->Unit(benchmark::kMicrosecond);

void BM_Darken(benchmark::State &state) {
  TVxPixelBuffer &pixels = CanvasPixels();
  const auto code = static_cast<TRetouchCode>(state.range(0));
  if (!RetouchCodeAvailable(code)) {
    state.SkipWithError("not on this machine");
    return;
  }
  for (auto _ : state) {
    DarkenPixelsWith(code, pixels, Canvas, CropShadeAmount);
    benchmark::DoNotOptimize(pixels.Bits);
  }
}
BENCHMARK(BM_Darken)
    ->Arg(static_cast<int>(TRetouchCode::Portable))
    ->Arg(static_cast<int>(TRetouchCode::Avx2))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
