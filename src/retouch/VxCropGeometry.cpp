/*
 * Pure rectangle rules for the crop tool, with no shared state, so the functions can be called in
 * any order. SpanCropRect picks a corner code from the direction of the pointer and passes the
 * spanned rectangle to ConstrainCropRect, which fits it to the ratio. HitTestCropHandles places a
 * square on each point that CropHandlePoint gives. MoveCropRect, DragCropEdges and
 * ResizeCropExtent each produce a changed rectangle, and AcceptCropRect decides whether a proposed
 * rectangle replaces the current one.
 */
#include "retouch/VxCropGeometry.h"

#include <array>
#include <cstdlib>

namespace {

bool Encloses(const TVxRect &outer, const TVxRect &inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// A whole number of at most nine digits at the start of text; how many
// characters it took goes to used.
std::optional<int32_t> LeadingNumber(std::string_view text, size_t &used) {
  // Nine digits stay below 10^9, so the value cannot overflow int32_t. For example, "123abc" gives
  // 123 with used 3.
  int32_t value = 0;
  used = 0;
  while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
    // A tenth digit refuses the whole number rather than cutting it short.
    if (used == 9) return std::nullopt;
    value = value * 10 + (text[used] - '0');
    ++used;
  }
  // Text that does not start with a digit gives nothing.
  if (used == 0) return std::nullopt;
  return value;
}

}  // namespace

TVxRect ConstrainCropRect(int32_t code, const TVxRect &rect, TVxCropRatio ratio) {
  // A free ratio leaves the rectangle unchanged, whatever the handle.
  if (ratio.IsFree()) return rect;
  TVxRect r = rect;
  const int32_t w = r.Width(), h = r.Height();
  // The side the handle moves is cut to whole steps of the ratio; the other
  // side follows from it, on the edge the handle moves along.
  switch (code) {
    case CropHandleTop:
    case CropHandleTopRight:
      // For example, with ratio 3:2 and a 10 × 7 rectangle, 7 / 2 = 3 steps gives height 6 and
      // width 9. A height below Y gives 0 × 0.
      r.Top = r.Bottom - (h / ratio.Y) * ratio.Y;
      r.Right = r.Left + ((r.Bottom - r.Top) / ratio.Y) * ratio.X;
      break;
    case CropHandleBottomRight:
    case CropHandleBottom:
      r.Bottom = r.Top + (h / ratio.Y) * ratio.Y;
      r.Right = r.Left + ((r.Bottom - r.Top) / ratio.Y) * ratio.X;
      break;
    case CropHandleRight:
      // Side handles take the width, and the top edge follows while the bottom edge stays in
      // place.
      r.Right = r.Left + (w / ratio.X) * ratio.X;
      r.Top = r.Bottom - ((r.Right - r.Left) / ratio.X) * ratio.Y;
      break;
    case CropHandleLeft:
      r.Left = r.Right - (w / ratio.X) * ratio.X;
      r.Top = r.Bottom - ((r.Right - r.Left) / ratio.X) * ratio.Y;
      break;
    case CropHandleBottomLeft:
      r.Bottom = r.Top + (h / ratio.Y) * ratio.Y;
      r.Left = r.Right - ((r.Bottom - r.Top) / ratio.Y) * ratio.X;
      break;
    case CropHandleTopLeft:
      r.Top = r.Bottom - (h / ratio.Y) * ratio.Y;
      r.Left = r.Right - ((r.Bottom - r.Top) / ratio.Y) * ratio.X;
      break;
    // Inside, None and unknown codes move no edge.
    default:
      break;
  }
  return r;
}

// For example, gcd(16, 10) goes 16 → 6, 10 → 4, 6 → 2, 4 → 0 and returns 2 + 0 = 2. gcd(0, 0) is
// 0.
int32_t CropGcd(int32_t a, int32_t b) {
  a = std::abs(a);
  b = std::abs(b);
  while (a != 0 && b != 0) {
    if (a > b)
      a %= b;
    else
      b %= a;
  }
  return a + b;
}

// Only the first "x" counts. Everything before it must be digits, and after it the digits must run
// up to the first space or to the end.
std::optional<TVxCropRatio> ParseCropRatio(std::string_view item) {
  const size_t x = item.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  size_t used = 0;
  const std::optional<int32_t> a = LeadingNumber(item.substr(0, x), used);
  // A used count short of x refuses anything before the first number, such as a leading space.
  if (!a || used != x) return std::nullopt;
  std::string_view rest = item.substr(x + 1);
  // Without a space, find returns npos and the whole rest is kept.
  rest = rest.substr(0, rest.find(' '));
  const std::optional<int32_t> b = LeadingNumber(rest, used);
  if (!b || used != rest.size()) return std::nullopt;
  // A zero on either side is refused, so g below is at least 1.
  if (*a < 1 || *b < 1) return std::nullopt;
  const int32_t g = CropGcd(*a, *b);
  return TVxCropRatio{*a / g, *b / g};
}

// Midpoints are truncated integer means. Codes without a handle give the centre.
TVxPoint CropHandlePoint(const TVxRect &d, int32_t code) {
  const int32_t midX = (d.Left + d.Right) / 2, midY = (d.Top + d.Bottom) / 2;
  switch (code) {
    case CropHandleTop:
      return {midX, d.Top};
    case CropHandleTopRight:
      return {d.Right, d.Top};
    case CropHandleRight:
      return {d.Right, midY};
    case CropHandleBottomRight:
      return {d.Right, d.Bottom};
    case CropHandleBottom:
      return {midX, d.Bottom};
    case CropHandleBottomLeft:
      return {d.Left, d.Bottom};
    case CropHandleLeft:
      return {d.Left, midY};
    case CropHandleTopLeft:
      return {d.Left, d.Top};
    default:
      return {midX, midY};
  }
}

int32_t HitTestCropHandles(const TVxRect &device, const TVxPoint &p) {
  // Corners before edges where a small rectangle makes their squares overlap.
  static constexpr std::array<int32_t, 8> order = {
      CropHandleTopLeft,    CropHandleTop,    CropHandleTopRight,    CropHandleRight,
      CropHandleBottomLeft, CropHandleBottom, CropHandleBottomRight, CropHandleLeft};
  // The first square that contains p wins, so the order above settles overlaps.
  for (int32_t code : order) {
    const TVxPoint h = CropHandlePoint(device, code);
    // The square runs from h - 4 to h + 5, exclusive, which is 9 pixels a side.
    if (TVxRect{h.X - 4, h.Y - 4, h.X + 5, h.Y + 5}.Contains(p.X, p.Y)) return code;
  }
  return device.Contains(p.X, p.Y) ? CropHandleInside : CropHandleNone;
}

TVxRect SpanCropRect(const TVxPoint &anchor, const TVxPoint &pointer, TVxCropRatio ratio) {
  // A pointer level with the anchor counts as right or below. The rectangle is empty then anyway.
  const bool right = pointer.X >= anchor.X, below = pointer.Y >= anchor.Y;
  const TVxRect rect{std::min(anchor.X, pointer.X), std::min(anchor.Y, pointer.Y),
                     std::max(anchor.X, pointer.X), std::max(anchor.Y, pointer.Y)};
  if (rect.IsEmpty()) return {};
  // The code names the corner the pointer is at, so ConstrainCropRect keeps the anchor's corner
  // fixed.
  const int32_t code = right ? (below ? CropHandleBottomRight : CropHandleTopRight)
                             : (below ? CropHandleBottomLeft : CropHandleTopLeft);
  return ConstrainCropRect(code, rect, ratio);
}

TVxRect MoveCropRect(const TVxRect &start, int32_t dx, int32_t dy, const TVxRect &image) {
  const int32_t w = start.Width(), h = start.Height();
  // Where the rectangle is larger than the image, it keeps to the left and top.
  const int32_t left = std::max(std::min(start.Left + dx, image.Right - w), image.Left);
  const int32_t top = std::max(std::min(start.Top + dy, image.Bottom - h), image.Top);
  return {left, top, left + w, top + h};
}

TVxRect DragCropEdges(const TVxRect &start, int32_t code, int32_t dx, int32_t dy) {
  TVxRect r = start;
  // A corner code sets two of the four flags. Inside and None set none and return start unchanged.
  const bool top = code == CropHandleTop || code == CropHandleTopRight || code == CropHandleTopLeft;
  const bool bottom =
      code == CropHandleBottom || code == CropHandleBottomRight || code == CropHandleBottomLeft;
  const bool right =
      code == CropHandleRight || code == CropHandleTopRight || code == CropHandleBottomRight;
  const bool left =
      code == CropHandleLeft || code == CropHandleTopLeft || code == CropHandleBottomLeft;
  if (top) r.Top += dy;
  if (bottom) r.Bottom += dy;
  if (right) r.Right += dx;
  if (left) r.Left += dx;
  return r;
}

TVxRect AcceptCropRect(const TVxRect &current, const TVxRect &candidate, const TVxRect &image,
                       bool emptyAllowed) {
  // A candidate reaching outside the image even by one pixel keeps current.
  if (!Encloses(image, candidate)) return current;
  const TVxRect cut = IntersectRect(candidate, image);
  if (cut.IsEmpty() && !emptyAllowed) return current;
  return cut;
}

std::optional<TVxCropExtent> ResizeCropExtent(TVxCropExtent extent, int32_t v, int32_t side) {
  // For example, with side 100, v = 0 or v = 101 gives nothing.
  if (v < 1 || v > side) return std::nullopt;
  if (extent.Start + v < side) return TVxCropExtent{extent.Start, extent.Start + v};
  // For example, with side 100, extent [70, 90) and v 40, 70 + 40 ≥ 100, so the result is [60,
  // 100).
  return TVxCropExtent{side - v, side};
}
