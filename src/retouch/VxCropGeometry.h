#pragma once
// The geometry of the crop rectangle, apart from any window: the side-ratio
// lock, the ratio items of the options lists, the eight handles and the rules
// by which drawing, dragging, moving and the size edits change the
// rectangle. All rectangles have exclusive right and bottom edges; the crop
// tool works in image coordinates, the handle hit test in device pixels.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/VxTypes.h"

// Where a point lies on the crop rectangle: its handle codes, which are also
// the codes the ratio lock is applied with (the edges a drag has moved).
enum TVxCropHandle : int32_t {
  CropHandleNone = 0,
  CropHandleInside = 3,
  CropHandleTop = 4,
  CropHandleTopRight = 5,
  CropHandleRight = 6,
  CropHandleBottomRight = 7,
  CropHandleBottom = 8,
  CropHandleBottomLeft = 9,
  CropHandleLeft = 10,
  CropHandleTopLeft = 11,
};

// Width to height as X:Y in lowest terms; below 1 on either side the
// rectangle is free.
struct TVxCropRatio {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool IsFree() const { return X < 1 || Y < 1; }
  friend bool operator==(const TVxCropRatio &, const TVxCropRatio &) = default;
};

// Fits rect to whole multiples of the ratio, keeping the edges opposite to
// the handle (code) in place; a free ratio or a code that moves no edge
// leaves it as it is. The result is k·X wide and k·Y high for a whole k.
TVxRect ConstrainCropRect(int32_t code, const TVxRect &rect, TVxCropRatio ratio);

// Greatest common divisor by Euclid; gcd(0, n) is n.
int32_t CropGcd(int32_t a, int32_t b);

// The ratio an item of the format lists names: "16x10 (1280x800 ...)" is
// 8:5. Nothing when the item does not start with two positive whole numbers
// around an "x".
std::optional<TVxCropRatio> ParseCropRatio(std::string_view item);

// The device point a handle sits on for the device rectangle of the crop
// rectangle: a corner or the middle of an edge.
TVxPoint CropHandlePoint(const TVxRect &device, int32_t code);
// The handle device point p is on (a 9 × 9 square around each handle), else
// CropHandleInside inside the rectangle, else CropHandleNone.
int32_t HitTestCropHandles(const TVxRect &device, const TVxPoint &p);

// The rectangle spanned from anchor to the pointer while drawing, fitted to
// the ratio at the corner the pointer drags. Empty when the two share a row
// or a column.
TVxRect SpanCropRect(const TVxPoint &anchor, const TVxPoint &pointer, TVxCropRatio ratio);

// start moved by (dx, dy) and pushed back inside image, keeping its size.
TVxRect MoveCropRect(const TVxRect &start, int32_t dx, int32_t dy, const TVxRect &image);

// start with the edges that handle code controls moved by (dx, dy).
TVxRect DragCropEdges(const TVxRect &start, int32_t code, int32_t dx, int32_t dy);

// What becomes of current when a drag or the drawing proposes candidate:
// refused (current stays) when candidate leaves image or is empty there,
// else candidate cut to image. Drawing takes an empty candidate (a click
// without a drag) rather than refusing it.
TVxRect AcceptCropRect(const TVxRect &current, const TVxRect &candidate, const TVxRect &image,
                       bool emptyAllowed);

// The size edits: a new width (or, with the vertical extent, height) v for
// the rectangle's extent [start, end) on an image side of length side. v
// above side is refused (nothing, and the edit shows the old extent again);
// otherwise the extent keeps its start and grows to v, or, where it would
// run past the side, ends at the side. Values below 1 change nothing either.
struct TVxCropExtent {
  int32_t Start = 0;
  int32_t End = 0;
  friend bool operator==(const TVxCropExtent &, const TVxCropExtent &) = default;
};
std::optional<TVxCropExtent> ResizeCropExtent(TVxCropExtent extent, int32_t v, int32_t side);
