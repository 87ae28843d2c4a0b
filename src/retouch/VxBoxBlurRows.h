#pragma once
// The two routes of the box blur over a band of rows, for VxBoxBlur.cpp: the
// floating-point passes, which take any radius, and the integer passes, which
// give the same bytes for windows small enough to prove it.

#include <cstdint>
#include <functional>

#include "retouch/VxBoxBlur.h"

// ClampToByte without a library call: adding and removing 1.5 * 2^52 rounds
// to nearest, halves to even, in the default rounding mode.
inline uint8_t RoundToByte(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 255.0) return 255;
  constexpr double kMagic = 6755399441055744.0;
  return static_cast<uint8_t>(static_cast<int32_t>((value + kMagic) - kMagic));
}

// Whether the integer passes serve this image and radius.
bool IntegerBoxBlurFits(int32_t width, int32_t height, int32_t r);

// Rows [first, end) of the box blur through integer sums (AVX2); rowsDone
// gets the rows of this band finished so far.
void IntegerBoxBlurRowsAvx2(const TBlurSource &image, uint8_t *target, int32_t width,
                            int32_t height, int32_t r, int32_t first, int32_t end,
                            const std::function<void(int32_t)> &rowsDone);

// Rows [first, end) of the copy (when copy is not null) and of two box blurs
// through integer sums, row by row, so that each row comes from memory once.
void IntegerBlurTwiceRowsAvx2(const TBlurSource &image, int32_t width, int32_t height, int32_t a,
                              int32_t b, uint8_t *copy, uint8_t *narrow, uint8_t *wide,
                              int32_t first, int32_t end,
                              const std::function<void(int32_t)> &rowsDone);
