#pragma once
// Darkening of a pixel rectangle: every colour channel c becomes
// c - ((c * amount) >> 8), alpha untouched. The crop tool shades what lies
// outside its rectangle this way on every repaint of a view, so the
// 32-bit rows go through whole words (and AVX2 where the machine has it)
// rather than byte by byte; every set gives the bytes of that formula.

#include <cstdint>

#include "base/VxTypes.h"
#include "retouch/VxRetouchCode.h"

class TVxPixels;

// What the crop tool shades with: a little over a third darker.
constexpr int32_t CropShadeAmount = 92;

// Darkens rect (cut to the surface) of pixels by amount, held to 0..256.
// 24-bit and 32-bit surfaces; others are left alone.
void DarkenPixels(TVxPixels &pixels, const TVxRect &rect, int32_t amount);
void DarkenPixelsWith(TRetouchCode code, TVxPixels &pixels, const TVxRect &rect, int32_t amount);
