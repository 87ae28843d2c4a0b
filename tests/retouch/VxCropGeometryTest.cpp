/*
 * Checks the crop tool's rectangle arithmetic through table-driven cases: fitting a rectangle to a
 * fixed ratio for each handle, reading a ratio from a list item, hit-testing the handle squares,
 * spanning a new rectangle from an anchor, and moving, edge-dragging and resizing within the
 * image. Each table pairs an input with the exact expected output, and a failure prints the case
 * so the handle or value at fault is named. Width is Right minus Left, so {10, 10, 110, 110} is
 * 100 x 100.
 */
#include "retouch/VxCropGeometry.h"

#include <gtest/gtest.h>

namespace {

// Prints a rectangle as (Left, Top, Right, Bottom) so a failed expectation shows the input and the
// result side by side.
std::string Show(const TVxRect &r) {
  return "(" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " +
         std::to_string(r.Right) + ", " + std::to_string(r.Bottom) + ")";
}

// Top handles keep the bottom and move the top to 110 - 99 = 11. The Right and Left handles keep
// the width and the bottom: 100 wide at 4:3 is 25 steps, so 75 high, and the top rises to 110 - 75
// = 35.
TEST(CropGeometry, ConstrainKeepsTheEdgesOppositeTheHandle) {
  const TVxCropRatio r43{4, 3};
  const struct {
    int32_t Code;
    TVxRect In;
    TVxCropRatio Ratio;
    TVxRect Out;
  } cases[] = {
      // Drawing 100 x 100 to the lower right with 4:3: 33 steps, 132 x 99.
      {CropHandleBottomRight, {10, 10, 110, 110}, r43, {10, 10, 142, 109}},
      {CropHandleBottom, {10, 10, 110, 110}, r43, {10, 10, 142, 109}},
      {CropHandleTop, {10, 10, 110, 110}, r43, {10, 11, 142, 110}},
      {CropHandleTopRight, {10, 10, 110, 110}, r43, {10, 11, 142, 110}},
      {CropHandleRight, {10, 10, 110, 110}, r43, {10, 35, 110, 110}},
      {CropHandleLeft, {10, 10, 110, 110}, r43, {10, 35, 110, 110}},
      {CropHandleBottomLeft, {10, 10, 110, 110}, r43, {-22, 10, 110, 109}},
      {CropHandleTopLeft, {10, 10, 110, 110}, r43, {-22, 11, 110, 110}},
      // Less than one step high: nothing is left.
      {CropHandleBottomRight, {0, 0, 50, 2}, r43, {0, 0, 0, 0}},
      // Free, or no edge moved: unchanged.
      {CropHandleBottomRight, {10, 10, 110, 110}, {0, 0}, {10, 10, 110, 110}},
      {CropHandleBottomRight, {10, 10, 110, 110}, {4, 0}, {10, 10, 110, 110}},
      {CropHandleInside, {10, 10, 110, 110}, r43, {10, 10, 110, 110}},
      {CropHandleNone, {10, 10, 110, 110}, r43, {10, 10, 110, 110}},
  };
  for (const auto &c : cases) {
    const TVxRect out = ConstrainCropRect(c.Code, c.In, c.Ratio);
    EXPECT_EQ(out, c.Out) << "code " << c.Code << " " << Show(c.In) << " gave " << Show(out);
    // Besides matching the exact rectangle, the result must hold the ratio exactly in integers,
    // width * Y == height * X. The emptied case meets this as 0 == 0. Free ratios and codes
    // ordered below CropHandleTop are not checked.
    if (!c.Ratio.IsFree() && c.Code >= CropHandleTop) {
      EXPECT_EQ(out.Width() * c.Ratio.Y, out.Height() * c.Ratio.X) << "code " << c.Code;
    }
  }
}

// Only the leading WxH before a space or parenthesis counts, reduced by the greatest common
// divisor: 16x10 divides by 2 to 8:5, and 1240x1024 divides by 8 to 155:128. A zero side, a
// missing number, a space inside or a number too large gives no ratio.
TEST(CropGeometry, ListItemsNameTheirRatioInLowestTerms) {
  const struct {
    const char *Item;
    std::optional<TVxCropRatio> Ratio;
  } cases[] = {
      {"16x10 (1280x800 1440x900 1920x1200)", TVxCropRatio{8, 5}},
      {"1x1 ", TVxCropRatio{1, 1}},
      {"2x3 (4x6 6x9 10x15 20x30 30x45)", TVxCropRatio{2, 3}},
      {"12x7 (1024x600)", TVxCropRatio{12, 7}},
      {"4x3 (1024x768 1152x864 1280x960)", TVxCropRatio{4, 3}},
      {"1240x1024", TVxCropRatio{155, 128}},
      // Not a ratio: the rectangle stays free rather than divide by zero.
      {"0x5", std::nullopt},
      {"x3", std::nullopt},
      {"4x", std::nullopt},
      {"4 x3", std::nullopt},
      {"Loose", std::nullopt},
      {"", std::nullopt},
      {"99999999999x1", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(ParseCropRatio(c.Item), c.Ratio) << c.Item;
  // 1280 and 800 share 160, giving 8:5. A zero argument returns the other one, and values with no
  // common factor give 1.
  EXPECT_EQ(CropGcd(1280, 800), 160);
  EXPECT_EQ(CropGcd(0, 7), 7);
  EXPECT_EQ(CropGcd(7, 0), 7);
  EXPECT_EQ(CropGcd(13, 18), 1);
}

TEST(CropGeometry, HandlesAreHitInTheirSquaresCornersFirst) {
  const TVxRect d{100, 50, 201, 151};  // midpoints (150, 50), (201, 100) ...
  const struct {
    TVxPoint P;
    int32_t Code;
  } cases[] = {
      {{100, 50}, CropHandleTopLeft},      {{96, 46}, CropHandleTopLeft},
      {{104, 54}, CropHandleTopLeft},      {{95, 50}, CropHandleNone},
      {{105, 54}, CropHandleInside},       {{150, 50}, CropHandleTop},
      {{201, 50}, CropHandleTopRight},     {{201, 100}, CropHandleRight},
      {{201, 151}, CropHandleBottomRight}, {{150, 151}, CropHandleBottom},
      {{100, 151}, CropHandleBottomLeft},  {{100, 100}, CropHandleLeft},
      {{205, 155}, CropHandleBottomRight}, {{206, 151}, CropHandleNone},
      {{150, 100}, CropHandleInside},      {{300, 300}, CropHandleNone},
  };
  // Each handle's square reaches 4 pixels either way of its point, inclusive. (96, 46) and (104,
  // 54) still hit the top-left corner, while (95, 50) misses and (105, 54) falls inside. Past the
  // bottom-right, (205, 155) hits and (206, 151) does not.
  for (const auto &c : cases)
    EXPECT_EQ(HitTestCropHandles(d, c.P), c.Code) << c.P.X << ", " << c.P.Y;
  // A rectangle smaller than a handle: the corner that comes first wins.
  EXPECT_EQ(HitTestCropHandles({10, 10, 13, 13}, {11, 11}), CropHandleTopLeft);
  // Midpoints truncate towards zero, left of the origin as well.
  EXPECT_EQ(CropHandlePoint({-7, -7, 0, 0}, CropHandleTop).X, -3);
}

// From anchor (200, 200), a 100 x 100 drag at 4:3 becomes 33 steps, 132 x 99, laid out towards the
// pointer. Dragging up and left therefore gives left 200 - 132 = 68 and top 200 - 99 = 101. A drag
// with no height at a fixed ratio is empty.
TEST(CropGeometry, DrawingSpansTheAnchorAndThePointerFromAnyCorner) {
  const TVxPoint a{200, 200};
  const struct {
    TVxPoint Pointer;
    TVxCropRatio Ratio;
    TVxRect Out;
  } cases[] = {
      {{300, 300}, {4, 3}, {200, 200, 332, 299}},
      {{300, 100}, {4, 3}, {200, 101, 332, 200}},
      {{100, 300}, {4, 3}, {68, 200, 200, 299}},
      {{100, 100}, {4, 3}, {68, 101, 200, 200}},
      {{150, 260}, {}, {150, 200, 200, 260}},
      {{200, 260}, {}, {}},  // one column: empty
      {{260, 200}, {4, 3}, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(SpanCropRect(a, c.Pointer, c.Ratio), c.Out);
}

// The 100 x 50 rectangle is shifted by the offset and then pushed back inside the image with its
// size kept. A move of -500 across stops at left 0 while the vertical 20 still applies.
TEST(CropGeometry, MovingSlidesAlongTheImageBorderKeepingTheSize) {
  const TVxRect image{0, 0, 400, 300};
  const TVxRect start{100, 100, 200, 150};
  const struct {
    int32_t Dx, Dy;
    TVxRect Out;
  } cases[] = {
      {10, -20, {110, 80, 210, 130}},
      {-500, 20, {0, 120, 100, 170}},
      {500, 500, {300, 250, 400, 300}},
      {30, -500, {130, 0, 230, 50}},
  };
  for (const auto &c : cases) EXPECT_EQ(MoveCropRect(start, c.Dx, c.Dy, image), c.Out);
}

// DragCropEdges moves only the edges the handle owns, so the Right handle ignores Dy and Bottom
// ignores Dx. AcceptCropRect returns the dragged rectangle only if it stays within the image and
// keeps a positive width and height; otherwise it returns the current one. A right edge at 400,
// the image's side, is accepted, but one at 401 is not.
TEST(CropGeometry, DraggedEdgesThatLeaveTheImageOrCrossAreRefused) {
  const TVxRect image{0, 0, 400, 300};
  const TVxRect start{100, 100, 200, 150};
  const TVxRect current{100, 100, 210, 150};
  const struct {
    int32_t Code, Dx, Dy;
    TVxRect Out;
  } cases[] = {
      {CropHandleRight, 50, 7, {100, 100, 250, 150}},
      {CropHandleRight, 200, 0, {100, 100, 400, 150}},
      {CropHandleRight, 201, 0, current},   // beyond the right edge: as it was
      {CropHandleRight, -100, 0, current},  // no width left
      {CropHandleRight, -150, 0, current},  // the edges would cross
      {CropHandleTopLeft, -100, -100, {0, 0, 200, 150}},
      {CropHandleTopLeft, -101, 0, current},
      {CropHandleBottom, 9, 20, {100, 100, 200, 170}},
      {CropHandleBottomLeft, 20, 20, {120, 100, 200, 170}},
      {CropHandleTop, 0, 60, current},
  };
  for (const auto &c : cases) {
    const TVxRect dragged = DragCropEdges(start, c.Code, c.Dx, c.Dy);
    EXPECT_EQ(AcceptCropRect(current, dragged, image, false), c.Out)
        << "code " << c.Code << " by " << c.Dx << ", " << c.Dy;
  }
  // Drawing takes an empty rectangle, a click without a drag.
  EXPECT_EQ(AcceptCropRect(current, {50, 50, 50, 80}, image, true), TVxRect{});
  // When drawing, a rectangle reaching past the image still leaves the current rectangle in place.
  EXPECT_EQ(AcceptCropRect(current, {50, 50, 450, 80}, image, true), current);
}

// An extent is a start and an end on a side of the given length. The new size V keeps the start
// while start + V fits, as 100 + 299 = 399. Otherwise it pins the end to the side, as 400 - 350 =
// 50. A size of 0 or one larger than the side returns nothing.
TEST(CropGeometry, SizeEditsKeepTheStartOrEndAtTheImageSide) {
  const struct {
    TVxCropExtent In;
    int32_t V, Side;
    std::optional<TVxCropExtent> Out;
  } cases[] = {
      {{100, 200}, 50, 400, TVxCropExtent{100, 150}},
      {{100, 200}, 299, 400, TVxCropExtent{100, 399}},
      {{100, 200}, 300, 400, TVxCropExtent{100, 400}},
      {{100, 200}, 350, 400, TVxCropExtent{50, 400}},
      {{100, 200}, 400, 400, TVxCropExtent{0, 400}},
      {{100, 200}, 401, 400, std::nullopt},  // the edit goes back to 100
      {{100, 200}, 0, 400, std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(ResizeCropExtent(c.In, c.V, c.Side), c.Out) << c.V;
}

}  // namespace
