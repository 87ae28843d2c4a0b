// The blemish engine at the tool's largest brush (size 100): preparing a new
// target, and one live re-patch as the pointer moves over the source. Then
// the search for a source on a 24 MP photograph, for a size-40 spot: the
// full ring a click searches, and the coarse one the preview searches (with
// the preparation and the patch it shows) while the pointer moves. The
// machine may be shared: read the CPU column.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "imaging/VxPixelMask.h"
#include "imaging/VxPixels.h"
#include "retouch/VxAreaCorrelator.h"
#include "retouch/VxBlemishSource.h"
#include "retouch/VxBrushMasks.h"
#include "retouch/VxLoupe.h"

namespace {

// Skin-like: a smooth gradient with a little noise, so the ring has many colours.
void FillSkin(TVxPixelBuffer &buffer, int32_t width, int32_t height) {
  buffer.SetFormatAndBounds(PixelFormat24, {0, 0, width, height});
  uint32_t state = 4711;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t *p = buffer.PixelAddress(0, y);
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        p[3 * x + c] = static_cast<uint8_t>(120 + c * 30 + (x + y) / 16 + (state >> 28));
      }
    }
  }
}

struct TTarget {
  int32_t Size = 100;
  TVxPixelBuffer Backup;
  TVxPixelBuffer Image;
  TVxPixelMask Brush;
  TVxRect Rect = Bounds(200, 200, Size, Size);
  TTarget(int32_t size = 100, int32_t width = 512, int32_t height = 512)
      : Size(size), Rect(Bounds(width / 2, height / 2, size, size)) {
    FillSkin(Backup, width, height);
    Image.SetFormatAndBounds(PixelFormat24, Backup.GetBounds());
    Image.Assign(Backup);
    PowerProfile(Brush, Size, 255, 160);
  }
  std::unique_ptr<TAreaCorrelator> Prepare() {
    auto engine = std::make_unique<TAreaCorrelator>(Rect, Image, Backup, 2);
    for (int32_t x = 0; x < Size; ++x)
      for (int32_t y = 0; y < Size; ++y)
        engine->SetDefect(Rect.Left + x, Rect.Top + y, *Brush.ByteAt(x, y) != 0);
    engine->BuildAreas();
    engine->DropLongDefect(0.2);
    engine->ComputeBlendWeights();
    return engine;
  }
};

void BM_BlemishPrepare(benchmark::State &state) {
  TTarget target;
  for (auto _ : state) {
    auto engine = target.Prepare();
    benchmark::DoNotOptimize(engine->Interior.Count);
  }
}
BENCHMARK(BM_BlemishPrepare)->Unit(benchmark::kMillisecond);

// BestReflection over the eight reflections, Patch with per-channel
// adjustment and the redraw of the target part of the 120 x 120 preview.
void BM_BlemishRepatch(benchmark::State &state) {
  TTarget target;
  auto engine = target.Prepare();
  constexpr int32_t side = 120, offset = (side - 100) / 2;
  TVxPixelBuffer preview(PixelFormat24, {0, 0, side, side});
  int32_t step = 0;
  for (auto _ : state) {
    const TVxRect source = Bounds(40 + step % 7, 320 + step % 5, target.Size, target.Size);
    ++step;
    const int32_t r = engine->BestReflection(source);
    engine->Patch({source.Left, source.Top}, r, true, 2, 2);
    PaintLoupe(target.Image, {target.Rect.Left - offset, target.Rect.Top - offset}, preview,
               {offset, offset, offset + target.Size, offset + target.Size});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlemishRepatch)->Unit(benchmark::kMillisecond);

TTarget &Photo() {
  static TTarget photo(40, 6000, 4000);
  return photo;
}

void BM_BlemishSourceSearch(benchmark::State &state) {
  TTarget &photo = Photo();
  auto engine = photo.Prepare();
  for (auto _ : state) {
    const TBlemishSource source = FindBlemishSource(*engine);
    benchmark::DoNotOptimize(source.Origin);
  }
}
BENCHMARK(BM_BlemishSourceSearch)->Unit(benchmark::kMillisecond);

// What one pointer move costs the preview: a new engine over the square
// under the pointer, the coarse ring, and the patch.
void BM_BlemishSourceHover(benchmark::State &state) {
  TTarget &photo = Photo();
  int32_t step = 0;
  for (auto _ : state) {
    photo.Rect = Bounds(3000 + step % 9, 2000 + step % 7, photo.Size, photo.Size);
    ++step;
    auto engine = photo.Prepare();
    const TBlemishSource source = FindBlemishSource(*engine, {.Step = 3});
    engine->Patch(source.Origin, source.Reflection, true, 2, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlemishSourceHover)->Unit(benchmark::kMillisecond);

}  // namespace
