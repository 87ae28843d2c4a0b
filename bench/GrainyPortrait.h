#pragma once
// The sample portrait enlarged to a camera's size, with a sensor's grain
// added back, since an enlargement alone is far smoother (and more
// compressible) than a real photograph. Needs VELORA_SOURCE_DIR.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "imaging/VxBitmap.h"
#include "imaging/VxResamplers.h"
#include "imaging/codecs/VxImage.h"

inline void LoadGrainyPortrait(TVxLTBitmap &image, int32_t width, int32_t height) {
  TVxImage sample;
  TVxPixelBuffer small;
  if (sample.LoadFromFile(VELORA_SOURCE_DIR "/samples/portrait-large.jpg") != TVxImageStatus::Ok ||
      sample.DecodeAtLeast(1, 1, small) != TVxImageStatus::Ok ||
      !image.SetSize(width, height, PixelFormat24)) {
    std::fprintf(stderr, "cannot make the photograph\n");
    std::abort();
  }
  const TVxRect bounds{0, 0, width, height};
  TVxPixels &pixels = *image.Pixels();
  Resample(pixels, bounds, bounds, TLanczosResampler(), small.GetBounds(), small);
  uint32_t noise = 12345;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t *row = pixels.PixelAddress(0, y);
    for (int32_t i = 0; i < width * 3; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const int value = row[i] + static_cast<int>(noise >> 29) - 4;
      row[i] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
}
