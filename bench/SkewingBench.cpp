// Deformation on a 24 MP photograph: one warp or bloat dab at the largest
// brush (the pointer must not wait), the filtered re-render at the release
// on one and two threads, and the snapshot a series begins with beside a
// plain copy of the image.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "RetouchBenchImages.h"
#include "base/VxProgress.h"
#include "retouch/VxBrushMasks.h"
#include "retouch/VxSkewing.h"

namespace {

constexpr int32_t DabSize = 512;
const TVxPoint Centre{3000, 2000};

struct TSeries {
  TVxPixelBuffer Snapshot;
  TVxPixelBuffer Image;
  TDeltaMatrix Field;
  TSkewBrush Brush;
  TVxPixelMask Mask;
  TVxRect Rect;

  TSeries(int32_t size, int32_t effect) {
    const TVxPixelBuffer &photo = Photo24MP();
    Snapshot.SetFormatAndBounds(PixelFormat24, photo.GetBounds());
    Snapshot.Assign(photo);
    Image.SetFormatAndBounds(PixelFormat24, photo.GetBounds());
    Image.Assign(photo);
    Field.Reset(photo.Width, photo.Height);
    BuildSkewBrush(Brush, size, SkewCos, effect);
    BrushProfile(Mask, size, 255, 128);
    Place(Centre, size);
  }
  void Place(TVxPoint p, int32_t size) {
    Rect = BrushRect(p, size);
    Mask.Left = Rect.Left;
    Mask.Top = Rect.Top;
  }
};

// The pointer moves a few pixels between dabs, as a drag does.
void BM_WarpDab(benchmark::State &state) {
  TSeries series(DabSize, SkewWarp);
  const bool fresh = state.range(0) != 0;
  int32_t step = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      series.Field.Reset(6000, 4000);
      state.ResumeTiming();
    }
    const TVxPoint cur{Centre.X + (step & 1 ? 3 : -3), Centre.Y + 2};
    TVxRect changed;
    WarpStep(series.Brush, series.Mask, series.Rect, Centre, cur, series.Field, series.Snapshot,
             series.Image, changed);
    benchmark::DoNotOptimize(changed);
    ++step;
  }
}
// 0: the tiles under the brush exist (every dab but the first of a place);
// 1: they are made by the dab.
BENCHMARK(BM_WarpDab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BloatDab(benchmark::State &state) {
  TSeries series(DabSize, SkewBloat);
  double strength = 0.0;
  int32_t step = 0;
  for (auto _ : state) {
    // Out and back, so every dab has a strength to add.
    const TVxPoint cur{Centre.X + 10 + (step & 1) * 20, Centre.Y};
    series.Place(cur, DabSize);
    TVxRect changed;
    BloatStep(series.Brush, series.Mask, Centre, cur, strength, series.Field, series.Snapshot,
              series.Image, changed);
    benchmark::DoNotOptimize(changed);
    ++step;
  }
}
BENCHMARK(BM_BloatDab)->Unit(benchmark::kMillisecond);

// A square of side range(0) displaced everywhere, rendered again; range(1)
// 1 for the calling thread alone, 2 for the bands.
void BM_RenderQuality(benchmark::State &state) {
  const auto side = static_cast<int32_t>(state.range(0));
  TSeries series(side, SkewBloat);
  double strength = 0.0;
  TVxRect changed;
  series.Place({Centre.X + 60, Centre.Y}, side);
  BloatStep(series.Brush, series.Mask, Centre, {Centre.X + 60, Centre.Y}, strength, series.Field,
            series.Snapshot, series.Image, changed);
  // Every pixel of the square moved: the filter runs on all of it.
  const TVxRect square = Bounds(Centre.X - side / 2, Centre.Y - side / 2, side, side);
  series.Field.Touch(square);
  for (int32_t y = square.Top; y < square.Bottom; ++y)
    for (int32_t x = square.Left; x < square.Right; ++x) series.Field.Span(x, y)->X += 0.3f;
  TVxNoProgress progress;
  for (auto _ : state) {
    if (state.range(1) == 1)
      RenderQualityRows(series.Snapshot, series.Field, square, series.Image);
    else
      RenderQuality(series.Snapshot, series.Field, square, series.Image, progress);
    benchmark::DoNotOptimize(series.Image.Bits);
  }
}
BENCHMARK(BM_RenderQuality)
    ->Args({600, 1})
    ->Args({600, 2})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What a stroke of size 200 across 600 pixels of the photo leaves held in
// displacement tiles (the snapshot aside): the counter, not the time.
void BM_StrokeMemory(benchmark::State &state) {
  TSeries series(200, SkewWarp);
  for (auto _ : state) {
    series.Field.Reset(6000, 4000);
    series.Field.BeginJournal();
    TVxPoint prev{2700, 1900};
    for (int32_t i = 1; i <= 60; ++i) {
      const TVxPoint cur{2700 + i * 10, 1900 + i * 5};
      series.Place(cur, 200);
      TVxRect changed;
      WarpStep(series.Brush, series.Mask, series.Rect, prev, cur, series.Field, series.Snapshot,
               series.Image, changed);
      prev = cur;
    }
    series.Field.EndJournal();
  }
  state.counters["held_MiB"] = static_cast<double>(series.Field.HeldBytes()) / (1 << 20);
}
BENCHMARK(BM_StrokeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The snapshot a series begins with: the image copied into the buffer of the
// last series (same size), as the tool does.
void BM_BeginSeriesSnapshot(benchmark::State &state) {
  const TVxPixelBuffer &photo = Photo24MP();
  TVxPixelBuffer snapshot(PixelFormat24, photo.GetBounds());
  for (auto _ : state) {
    snapshot.Assign(photo);
    benchmark::DoNotOptimize(snapshot.Bits);
  }
}
BENCHMARK(BM_BeginSeriesSnapshot)->Unit(benchmark::kMillisecond);

// The peer: one memcpy of the photograph's bytes.
void BM_MemcpyOfTheImage(benchmark::State &state) {
  const TVxPixelBuffer &photo = Photo24MP();
  const size_t bytes = static_cast<size_t>(photo.Stride) * static_cast<size_t>(photo.Height);
  std::vector<uint8_t> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), photo.Bits, bytes);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_MemcpyOfTheImage)->Unit(benchmark::kMillisecond);

}  // namespace
