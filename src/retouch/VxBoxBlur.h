#pragma once
// The box blur of the band decomposition over row-major images of three bytes
// a pixel.

#include <cstdint>
#include <functional>

#include "retouch/VxRetouchCode.h"

// Box blur of a row-major three-bytes-a-pixel image with radius r (>= 0): the
// mean over the window of rows and then of columns that exist, the first pass
// kept as 32-bit floats, the second summed in 64-bit floating point. rowDone
// gets the rows finished so far, on the calling thread.
void BoxBlurBGR(const uint8_t *source, uint8_t *target, int32_t width, int32_t height, int32_t r,
                const std::function<void(int32_t)> &rowDone = {});

// The same with the given instruction set (the portable one where the machine
// lacks it).
void BoxBlurBGRWith(TRetouchCode code, const uint8_t *source, uint8_t *target, int32_t width,
                    int32_t height, int32_t r, const std::function<void(int32_t)> &rowDone = {});
