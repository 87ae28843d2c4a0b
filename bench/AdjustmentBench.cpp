// The lighting engines on a 24 MP photograph (6000 x 4000, 24-bit): the
// table lookups, the saturation pass and the channel means, with each
// instruction set this machine runs, and a whole recomputation of the
// reduced image the tool shows while it is adjusted (1024 x 1024: the
// tables and one pass) as it runs on every slider move. Both cores, in row
// bands. bench_opencv_adjustment sets OpenCV's peers beside them.

#include <benchmark/benchmark.h>

#include "RetouchBenchImages.h"
#include "retouch/VxAdjustment.h"

namespace {

TVxPixelBuffer &Target(const TVxPixels &photo) {
  static TVxPixelBuffer target;
  if (target.GetBounds() != photo.GetBounds() || target.Bits == nullptr) {
    target.SetFormatAndBounds(PixelFormat24, photo.GetBounds());
    target.Assign(photo);
  }
  return target;
}

TVxPixelBuffer &Reduced() {
  static TVxPixelBuffer reduced;
  if (reduced.Bits == nullptr) FillPortraitLike(reduced, 1024, 1024);
  return reduced;
}

bool Skip(benchmark::State &state, TRetouchCode code) {
  if (RetouchCodeAvailable(code)) return false;
  state.SkipWithError("this machine lacks the instruction set");
  return true;
}

void BM_ApplyLuts(benchmark::State &state) {
  const auto code = static_cast<TRetouchCode>(state.range(0));
  if (Skip(state, code)) return;
  const TVxPixels &photo = Photo24MP();
  TVxPixelBuffer &target = Target(photo);
  const TVxLut blue = BrightnessTable(10), green = GammaTable(20), red = ContrastTable(30, 120);
  for (auto _ : state) {
    ApplyLutsWith(code, photo, target, blue, green, red);
    benchmark::ClobberMemory();
  }
}

void BM_Saturation(benchmark::State &state) {
  const auto code = static_cast<TRetouchCode>(state.range(0));
  if (Skip(state, code)) return;
  const TVxPixels &photo = Photo24MP();
  TVxPixelBuffer &target = Target(photo);
  for (auto _ : state) {
    SaturatePixelsWith(code, photo, target, {30, -20, 10});
    benchmark::ClobberMemory();
  }
}

void BM_ChannelMeans(benchmark::State &state) {
  const TVxPixels &photo = Photo24MP();
  for (auto _ : state) benchmark::DoNotOptimize(ChannelMeans(photo));
}

// What one slider move costs on the reduced image: contrast builds its
// tables over fresh means, saturation runs its pass.
void BM_ReducedContrastStep(benchmark::State &state) {
  TVxPixelBuffer &reduced = Reduced();
  static TVxPixelBuffer target(PixelFormat24, reduced.GetBounds());
  int32_t strength = 0;
  for (auto _ : state) {
    const TVxChannelMeans means = ChannelMeans(reduced);
    strength = strength == 50 ? -50 : strength + 1;
    ApplyLuts(reduced, target, ContrastTable(strength, means.Blue),
              ContrastTable(strength, means.Green), ContrastTable(strength, means.Red));
    benchmark::ClobberMemory();
  }
}

void BM_ReducedSaturationStep(benchmark::State &state) {
  TVxPixelBuffer &reduced = Reduced();
  static TVxPixelBuffer target(PixelFormat24, reduced.GetBounds());
  int32_t strength = 0;
  for (auto _ : state) {
    strength = strength == 50 ? -50 : strength + 1;
    SaturatePixels(reduced, target, {strength, strength, strength});
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ApplyLuts)
    ->Arg(static_cast<int>(TRetouchCode::Portable))
    ->Arg(static_cast<int>(TRetouchCode::Avx512))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Saturation)
    ->Arg(static_cast<int>(TRetouchCode::Portable))
    ->Arg(static_cast<int>(TRetouchCode::Avx512))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelMeans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedContrastStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedSaturationStep)->Unit(benchmark::kMillisecond);
