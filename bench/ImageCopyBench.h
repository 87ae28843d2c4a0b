#pragma once
// A plain copy of a whole image: the floor for any pass that reads and
// writes every pixel once, measured beside such passes as their yardstick.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>

#include "imaging/VxPixels.h"

inline void CopyImageLoop(benchmark::State &state, const TVxPixels &photo) {
  const size_t bytes = size_t(photo.Stride) * size_t(photo.Height);
  TVxPixelBuffer copy(PixelFormat24, photo.GetBounds());
  // Pages touched before the clock runs: the copy alone is measured.
  std::memset(copy.Bits, 0, bytes);
  for (auto _ : state) {
    std::memcpy(copy.Bits, photo.Bits, bytes);
    benchmark::DoNotOptimize(copy.Bits);
    benchmark::ClobberMemory();
  }
}
