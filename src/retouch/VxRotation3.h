#pragma once
// Free rotation of an image by any angle about its centre, onto a canvas just
// large enough for the whole turned image (corners without a source pixel
// white), with one of seven radial filters; and the largest clean rectangle
// around the centre that an automatic crop keeps.
//
// Each canvas column is walked from its top to its bottom: the source
// positions of its two ends come from the angle, and the position steps by
// a constant increment down the column. The preview samples the nearest
// pixel; the finishing filters. The columns are independent, so two bands of
// them run on two cores with the bytes of one pass.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/VxRowBands.h"
#include "base/VxTypes.h"
#include "retouch/VxRetouchCode.h"

class TVxPixels;

struct TVxRadialFilter {
  const char *Name;
  // Value is 0 from here on.
  double Radius;
  double (*Value)(double r);
};

constexpr int32_t RadialFilterCount = 7;
// The quick preview: the nearest pixel, no weights.
constexpr int32_t RadialFilterNearest = 0;
// What the finished image is rendered with.
constexpr int32_t RadialFilterHermite = 2;

// index in [0, RadialFilterCount).
const TVxRadialFilter &RadialFilter(int32_t index);

// The turn (radians) that makes the line from start to end level, or
// upright when it is nearer vertical; none for a line that is already
// either, which could only turn by 0 or a quarter.
std::optional<long double> LineAngleStep(const TVxPoint &start, const TVxPoint &end);

// Where the canvas and the source meet for one angle.
struct TVxRotation3Geometry {
  int32_t SourceWidth = 0;
  int32_t SourceHeight = 0;
  long double Angle = 0;
  long double Diagonal = 0;
  long double BaseAngle = 0;
  // The bounding box of the turned source rectangle.
  int32_t NewWidth = 0;
  int32_t NewHeight = 0;

  // The source position of canvas column x at its top and its step down.
  void Column(int32_t x, double &fx, double &fy, double &stepX, double &stepY) const;
};

// angle in radians; a source of at least 1 x 1 pixels.
TVxRotation3Geometry Rotation3Geometry(int32_t sourceWidth, int32_t sourceHeight,
                                       long double angle);

// One flag per canvas pixel, row by row: true where the nearest source
// position lies off the source.
struct TVxOutsideMap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Cells;
  bool Outside(int32_t x, int32_t y) const {
    return Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] != 0;
  }
};

// The map of g's canvas; it does not depend on the filter.
TVxOutsideMap Rotation3OutsideMap(const TVxRotation3Geometry &g);

// Renders window (canvas coordinates, inside the canvas) of source turned
// by g into dest, whose pixel (dest.Left, dest.Top) takes the window's
// top-left. source is g's SourceWidth x SourceHeight from its own top-left;
// a smaller source leaves its missing pixels white like the corners. Both
// 24-bit. progress hears the columns done so far, on the calling thread.
// False, with dest untouched, for other formats, an unknown filter or a
// window off the canvas.
bool RenderRotation3(const TVxPixels &source, const TVxRotation3Geometry &g, int32_t filter,
                     const TVxRect &window, TVxPixels &dest, const TVxRowsDoneFn &progress = {});
// The same with the given instruction set (Hermite has an AVX2 form).
bool RenderRotation3With(TRetouchCode code, const TVxPixels &source, const TVxRotation3Geometry &g,
                         int32_t filter, const TVxRect &window, TVxPixels &dest,
                         const TVxRowsDoneFn &progress = {});

// The clean rectangle grown around the canvas centre: a cross along the
// centre row and column, trimmed of unclean edges, then grown by every clean
// line next to it.
TVxRect FindAutoCropRect(const TVxOutsideMap &map);

// Moves rect of pixels (surface coordinates) to the surface's top-left, row
// by row; the caller then cuts the surface to rect's size.
void ApplyAutoCrop(TVxPixels &pixels, const TVxRect &rect);
