#pragma once
// How large an image may be, whichever way it comes in (a photograph, an
// exchange file from a host, a scan): images are refused before any pixel
// block is allocated when a side or the pixel count is larger than this.
// 2^28 pixels are 768 MiB at 24 bits, and a document holds the image twice.

#include <cstdint>

constexpr int32_t VxMaxImageSide = 1 << 18;
constexpr int64_t VxMaxImagePixels = int64_t(1) << 28;

constexpr bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= VxMaxImageSide && height <= VxMaxImageSide &&
         width * height <= VxMaxImagePixels;
}
