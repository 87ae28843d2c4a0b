/*
 * Computes handle points and hit tests on the device rectangle, and the image rectangle and its
 * mirroring while drawing and dragging. DragTextRect always starts from the placement at the press
 * plus the whole offset since then. Each mouse move therefore recomputes the result instead of
 * accumulating it, and mirroring turns over relative to the press.
 */
#include "retouch/VxTextRect.h"

#include <algorithm>

namespace {

TVxRect Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool Holds(int32_t code, int32_t a, int32_t b, int32_t c) {
  return code == a || code == b || code == c;
}

}  // namespace

TVxPoint TextHandlePoint(const TVxRect &d, int32_t code) {
  // Integer halves: Left 0 and Right 11 give the middle 5 and the right point 10.
  const int32_t midX = (d.Left + d.Right) / 2, midY = (d.Top + d.Bottom) / 2;
  const int32_t right = d.Right - 1, bottom = d.Bottom - 1;
  switch (code) {
    case TextHandleTop:
      return {midX, d.Top};
    case TextHandleTopRight:
      return {right, d.Top};
    case TextHandleRight:
      return {right, midY};
    case TextHandleBottomRight:
      return {right, bottom};
    case TextHandleBottom:
      return {midX, bottom};
    case TextHandleBottomLeft:
      return {d.Left, bottom};
    case TextHandleLeft:
      return {d.Left, midY};
    case TextHandleTopLeft:
      return {d.Left, d.Top};
    default:
      return {midX, midY};
  }
}

int32_t HitTestTextHandles(const TVxRect &d, const TVxPoint &p) {
  // Handles are tried in order, so on a small rectangle whose squares overlap, the earlier handle
  // wins. Each square spans h − 4 to h + 4.
  for (int32_t code = TextHandleTop; code <= TextHandleTopLeft; ++code) {
    const TVxPoint h = TextHandlePoint(d, code);
    if (p.X >= h.X - 4 && p.X < h.X + 5 && p.Y >= h.Y - 4 && p.Y < h.Y + 5) return code;
  }
  return d.Contains(p.X, p.Y) ? TextHandleInside : TextHandleNone;
}

TVxTextPlacement SpanTextRect(const TVxPoint &anchor, const TVxPoint &pointer,
                              const TVxRect &area) {
  // Anchor (50, 50) and pointer (20, 80) span [20, 50) × [50, 80), mirrored on x only.
  return {IntersectRect(Normalised(anchor.X, anchor.Y, pointer.X, pointer.Y), area),
          pointer.X < anchor.X, pointer.Y < anchor.Y};
}

TVxTextPlacement DragTextRect(const TVxTextPlacement &atPress, int32_t code, int32_t dx, int32_t dy,
                              const TVxRect &area) {
  const TVxRect &r = atPress.Rect;
  const bool inside = code == TextHandleInside;
  const bool right =
      inside || Holds(code, TextHandleTopRight, TextHandleRight, TextHandleBottomRight);
  const bool left = inside || Holds(code, TextHandleBottomLeft, TextHandleLeft, TextHandleTopLeft);
  const bool bottom =
      inside || Holds(code, TextHandleBottomRight, TextHandleBottom, TextHandleBottomLeft);
  const bool top = inside || Holds(code, TextHandleTop, TextHandleTopRight, TextHandleTopLeft);
  TVxRect moved = Normalised(r.Left + (left ? dx : 0), r.Top + (top ? dy : 0),
                             r.Right + (right ? dx : 0), r.Bottom + (bottom ? dy : 0));
  // A whole move is not cut, so the text can be pushed partly off the area; a resize is clipped to
  // it.
  if (!inside) moved = IntersectRect(moved, area);
  // Only a single edge can pass its opposite; a move keeps the order.
  const bool sideX = !inside && ((right && moved.Left < r.Left) || (left && r.Right < moved.Right));
  const bool sideY = !inside && ((bottom && moved.Top < r.Top) || (top && r.Bottom < moved.Bottom));
  return {moved, sideX != atPress.MirrorX, sideY != atPress.MirrorY};
}
