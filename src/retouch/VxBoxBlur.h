#pragma once
// The box blur of the band decomposition over row-major images of three bytes
// a pixel.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "retouch/VxRetouchCode.h"

// Box blur of a row-major three-bytes-a-pixel image with radius r (>= 0): the
// mean over the window of rows and then of columns that exist, with the bytes
// of the first pass kept as 32-bit floats and the second summed in 64-bit
// floating point (the integer route on AVX2 machines gives the same bytes).
// rowDone gets the rows finished so far, on the calling thread.
void BoxBlurBGR(const uint8_t *source, uint8_t *target, int32_t width, int32_t height, int32_t r,
                const std::function<void(int32_t)> &rowDone = {});

// The same with the given instruction set (the portable one where the machine
// lacks it).
void BoxBlurBGRWith(TRetouchCode code, const uint8_t *source, uint8_t *target, int32_t width,
                    int32_t height, int32_t r, const std::function<void(int32_t)> &rowDone = {});

// Rows of an image as the blurs read them: Stride bytes apart, BytesPerPixel
// (at least three) a pixel, the first three blue, green and red.
struct TBlurSource {
  const uint8_t *Bits;
  ptrdiff_t Stride;
  int32_t BytesPerPixel;
};

// Copies image into copy (row-major, three bytes a pixel; skipped when null)
// and blurs it with radius a into narrow and radius b into wide, the same
// bytes as BoxBlurBGRWith, in one sweep over the rows, which reads each row
// from memory once. rowDone gets the rows finished (both blurs), on the
// calling thread. Returns false, having done nothing, where the instruction
// set or the radii do not allow it.
bool CopyAndBlurTwiceWith(TRetouchCode code, const TBlurSource &image, int32_t width,
                          int32_t height, int32_t a, int32_t b, uint8_t *copy, uint8_t *narrow,
                          uint8_t *wide, const std::function<void(int32_t)> &rowDone = {});
