#pragma once
// The geometry of the text rectangle, apart from any window: its eight
// handles and the rules by which drawing and dragging change the rectangle
// and whether the lettering in it is mirrored. A rectangle dragged from
// right to left, or an edge dragged across the opposite one, mirrors the
// text on that axis. Rectangles have exclusive right and bottom edges; the
// handles live in device pixels, the rectangle in image coordinates.

#include <cstdint>

#include "base/VxTypes.h"

// Where a point lies on the rectangle (the crop rectangle's codes): 3 inside,
// 4 top middle, then clockwise to 11 top left; 0 nowhere.
enum TVxTextHandle : int32_t {
  TextHandleNone = 0,
  TextHandleInside = 3,
  TextHandleTop = 4,
  TextHandleTopRight = 5,
  TextHandleRight = 6,
  TextHandleBottomRight = 7,
  TextHandleBottom = 8,
  TextHandleBottomLeft = 9,
  TextHandleLeft = 10,
  TextHandleTopLeft = 11,
};

// The device point of handle code on device rectangle d: the middles are
// (left + right) div 2 and (top + bottom) div 2, the right and bottom
// points right − 1 and bottom − 1.
TVxPoint TextHandlePoint(const TVxRect &d, int32_t code);
// The handle (4 to 11, tried in that order) whose 9 × 9 square holds p,
// else TextHandleInside when d holds it, else TextHandleNone.
int32_t HitTestTextHandles(const TVxRect &d, const TVxPoint &p);

struct TVxTextPlacement {
  TVxRect Rect;
  bool MirrorX = false;
  bool MirrorY = false;
  friend bool operator==(const TVxTextPlacement &, const TVxTextPlacement &) = default;
};

// Drawing from anchor to the pointer: the rectangle they span, cut to area,
// mirrored on each axis where the pointer lies before the anchor.
TVxTextPlacement SpanTextRect(const TVxPoint &anchor, const TVxPoint &pointer, const TVxRect &area);

// Dragging handle code of the placement at the press by (dx, dy): the edges
// the handle holds move (all four for the inside), the rectangle is
// normalised and, unless it is only moved, cut to area. An edge that passed
// the opposite one turns the mirroring on that axis over.
TVxTextPlacement DragTextRect(const TVxTextPlacement &atPress, int32_t code, int32_t dx, int32_t dy,
                              const TVxRect &area);
