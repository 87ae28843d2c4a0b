#pragma once
// The tonal corrections of the lighting tool over 24-bit pixels (blue, green,
// red): per-channel lookup tables for brightness, contrast and gamma, the
// channel means contrast pivots on, and the saturation pass that keeps each
// pixel's hue and largest channel. Strengths run from -50 to 50; every byte
// made from a real value is clamped and rounded halves to even.
//
// ApplyLuts and SaturatePixels run over the whole image at once, split into
// two row bands; with AVX-512 (VBMI) the lookups take 64 bytes per step and
// the saturation eight pixels, computed with the same double operations in
// the same order as the portable code, so every set gives the same bytes.

#include <array>
#include <cstdint>

#include "base/VxRowBands.h"
#include "retouch/VxRetouchCode.h"

class TVxPixels;

using TVxLut = std::array<uint8_t, 256>;

// The line A·x + B·y + C = 0 through two points. The coefficients stay as the
// points give them: scaling them to the largest changes nothing in exact
// arithmetic but rounds all three, which pushes a value exactly halfway
// between two bytes (brightness at odd multiples of 5: i + 25.5) off its tie.
struct TLine {
  double A = 0;
  double B = 0;
  double C = 0;

  static TLine Through(double x1, double y1, double x2, double y2);
  double YAt(double x) const { return -(A * x + C) / B; }
};

// table[i] = ClampToByte(the line through p and q at i); a q closer than
// 0.001 to p in x is moved to p.x + 0.001, so a vertical line becomes a
// threshold.
TVxLut LineTable(double px, double py, double qx, double qy);
// i + strength × 255 / 50. Like the contrast lines below, the value is
// computed so that it is correctly rounded before it becomes a byte: +5
// maps 1 to 26.5 exactly, hence 26.
TVxLut BrightnessTable(int32_t strength);
// A line through (mean, mean): its slope is 1 + strength / 50 below 0 and
// 1 / (1 - strength / 50) from 0 on; 50 is a threshold at the mean. mean is
// a float's value, as the channel means are.
TVxLut ContrastTable(int32_t strength, double mean);
// 255 × (i / 255)^g with g from 3.333 (strength -50) to 1 / 3.333 (50).
TVxLut GammaTable(int32_t strength);

struct TVxChannelMeans {
  float Blue = 0;
  float Green = 0;
  float Red = 0;
};
// The mean of each channel, its sum held as a 32-bit float after every
// addition (blue, green, red, pixel by pixel, row by row), then multiplied by
// (1 / width) / height. Zeros for an empty surface.
TVxChannelMeans ChannelMeans(const TVxPixels &pixels);

// target = (blue[b], green[g], red[r]) of each source pixel (b, g, r); both
// 24-bit surfaces of the same bounds, else nothing happens. target may be
// source itself.
void ApplyLuts(const TVxPixels &source, TVxPixels &target, const TVxLut &blue, const TVxLut &green,
               const TVxLut &red);
void ApplyLutsWith(TRetouchCode code, const TVxPixels &source, TVxPixels &target,
                   const TVxLut &blue, const TVxLut &green, const TVxLut &red);

struct TVxStrengths {
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
};
// Each pixel's channels are ranked (blue, green, red; of two equal ones the
// earlier counts as larger); with e the strength of the largest one's colour,
// f = (max - min) / max becomes f + f·e/50 (e < 0) or f + e·(1 - f)/50
// (e > 0); the smallest channel becomes (1 - f')·max and the middle one keeps
// its place between them. Grey pixels and those whose e is 0 are copied.
// rowsDone, when given, hears on the calling thread how many rows are done.
void SaturatePixels(const TVxPixels &source, TVxPixels &target, const TVxStrengths &strengths,
                    const TVxRowsDoneFn &rowsDone = {});
void SaturatePixelsWith(TRetouchCode code, const TVxPixels &source, TVxPixels &target,
                        const TVxStrengths &strengths, const TVxRowsDoneFn &rowsDone = {});

// The percentage by which an image is reduced while it is adjusted:
// round(√(width × height / 1048576) × 100); above 100 means it is reduced.
int32_t ReductionPercent(int32_t width, int32_t height);
// A side reduced by that percentage: round(side × 100 / percent).
int32_t ReducedSide(int32_t side, int32_t percent);
