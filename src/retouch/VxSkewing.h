#pragma once
// The deformation engine: warp, bloat and pucker move pixels instead of
// recolouring them. Every step adds to a displacement field over a snapshot
// of the image taken when the series of strokes began, and the image is
// fetched from the snapshot through the field, so strokes compose without
// resampling pixels that were resampled already. During a stroke each
// touched pixel takes the snapshot's nearest pixel (ResampleFast); at the
// release the stroke's rectangle is rendered again with the Hermite filter
// (RenderQuality). Fields and snapshot share the image's coordinates, which
// start at (0, 0).

#include <cstdint>
#include <vector>

#include "base/VxProgress.h"
#include "base/VxTypes.h"
#include "imaging/VxPixelMask.h"
#include "imaging/VxPixels.h"
#include "retouch/VxDeltaMatrix.h"

enum : int32_t { SkewCos4 = 0, SkewCos2 = 1, SkewCos = 2, SkewCos12 = 3 };
enum : int32_t { SkewWarp = 0, SkewBloat = 1, SkewPucker = 2 };

// The brush weights of one size, brush type and effect: Profile(i, j) for
// i, j in 0..Size-1 (i across, j down) is 1 at the centre and 0 from radius
// Size / 2 on; Template(i, j) is the radial displacement bloat and pucker add
// at full strength.
struct TSkewBrush {
  int32_t Size = 0;
  int32_t Type = -1;
  int32_t Effect = -1;
  std::vector<double> Profile;
  std::vector<TDelta> Template;

  double P(int32_t i, int32_t j) const {
    return Profile[static_cast<size_t>(j) * static_cast<size_t>(Size) + static_cast<size_t>(i)];
  }
  const TDelta &T(int32_t i, int32_t j) const {
    return Template[static_cast<size_t>(j) * static_cast<size_t>(Size) + static_cast<size_t>(i)];
  }
};

// Rebuilds brush unless it was built for the same size, type and effect.
void BuildSkewBrush(TSkewBrush &brush, int32_t size, int32_t type, int32_t effect);

// image(x, y) = snapshot at (x, y) + the field's displacement rounded to the
// nearest pixel (halves to even), clamped to the snapshot: displacements
// pointing outside fetch the edge pixel.
void ResampleFast(const TVxPixels &snapshot, const TDeltaMatrix &field, int32_t x, int32_t y,
                  const TVxPixels &image);

// One warp dab over rect (the dab's brush rectangle, clipped to the image):
// the pixels under mask (positioned at the dab) are displaced by prev - cur
// weighted by the profile around cur, and fetched again. The last column and
// row of rect are left alone. changed receives the pixels written (empty when
// the pointer did not move). False when memory for the field was refused.
bool WarpStep(const TSkewBrush &brush, const TVxPixelMask &mask, const TVxRect &rect, TVxPoint prev,
              TVxPoint cur, TDeltaMatrix &field, const TVxPixels &snapshot, const TVxPixels &image,
              TVxRect &changed);

// One bloat or pucker dab: the square of the brush around down takes the
// template scaled by the growth of the drag's strength (its distance from
// down, at most 100) since the last dab; strength keeps that distance. The
// disc is mask (positioned at the dab around cur) moved to down. changed as
// for WarpStep (empty when the strength did not change).
bool BloatStep(const TSkewBrush &brush, const TVxPixelMask &mask, TVxPoint down, TVxPoint cur,
               double &strength, TDeltaMatrix &field, const TVxPixels &snapshot,
               const TVxPixels &image, TVxRect &changed);

// The displaced pixels of rect (clipped to the image) fetched again with the
// Hermite filter over the snapshot; pixels without displacement are left as
// they are. Two threads on large rectangles, the same bytes as one.
// progress runs over the rectangle's columns.
void RenderQuality(const TVxPixels &snapshot, const TDeltaMatrix &field, const TVxRect &rect,
                   const TVxPixels &image, IVxProgress &progress);
// The same on the calling thread alone.
void RenderQualityRows(const TVxPixels &snapshot, const TDeltaMatrix &field, const TVxRect &rect,
                       const TVxPixels &image);
