/*
 * Checks the text rectangle's geometry against a 500 × 400 image: spanning it from an anchor to
 * the pointer, dragging its handles or its inside, and hit-testing the handles. Mirroring on an
 * axis turns over whenever the drawn or dragged edge ends up before its opposite. Sizing is cut to
 * the image, while moving is not.
 */
#include "retouch/VxTextRect.h"

#include <gtest/gtest.h>

namespace {

const TVxRect Image{0, 0, 500, 400};

TEST(TextRect, DrawingMirrorsWhereThePointerLiesBeforeTheAnchor) {
  const struct {
    TVxPoint Anchor, Pointer;
    TVxTextPlacement Placement;
  } cases[] = {
      {{100, 100}, {300, 200}, {{100, 100, 300, 200}, false, false}},
      {{300, 200}, {100, 100}, {{100, 100, 300, 200}, true, true}},
      {{300, 100}, {100, 200}, {{100, 100, 300, 200}, true, false}},
      {{100, 200}, {300, 100}, {{100, 100, 300, 200}, false, true}},
      // Cut to the image while drawing.
      {{400, 300}, {650, 450}, {{400, 300, 500, 400}, false, false}},
      {{50, 50}, {-30, 80}, {{0, 50, 50, 80}, true, false}},
  };
  // MirrorX or MirrorY is set when the pointer's X or Y is less than the anchor's; in the last
  // case X = −30 is cut to 0 and stays mirrored.
  for (const auto &c : cases)
    EXPECT_EQ(SpanTextRect(c.Anchor, c.Pointer, Image), c.Placement)
        << c.Pointer.X << "," << c.Pointer.Y;
}

TEST(TextRect, AnEdgeDraggedAcrossItsOppositeTurnsTheMirroringOver) {
  const TVxTextPlacement plain{{100, 100, 300, 200}, false, false};
  const TVxTextPlacement mirrored{{100, 100, 300, 200}, true, false};
  const struct {
    TVxTextPlacement AtPress;
    int32_t Handle, Dx, Dy;
    TVxTextPlacement Result;
  } cases[] = {
      {plain, TextHandleRight, 50, 0, {{100, 100, 350, 200}, false, false}},
      // The right edge past the left one: mirrored; on a mirrored one, plain again.
      {plain, TextHandleRight, -260, 0, {{40, 100, 100, 200}, true, false}},
      {mirrored, TextHandleRight, -260, 0, {{40, 100, 100, 200}, false, false}},
      {plain, TextHandleLeft, 250, 0, {{300, 100, 350, 200}, true, false}},
      {plain, TextHandleTop, 0, 150, {{100, 200, 300, 250}, false, true}},
      {plain, TextHandleBottom, 0, -150, {{100, 50, 300, 100}, false, true}},
      {plain, TextHandleBottomRight, -250, -150, {{50, 50, 100, 100}, true, true}},
      {plain, TextHandleTopLeft, 10, 20, {{110, 120, 300, 200}, false, false}},
      {plain, TextHandleTopRight, 10, 20, {{100, 120, 310, 200}, false, false}},
      {plain, TextHandleBottomLeft, 10, 20, {{110, 100, 300, 220}, false, false}},
      // Resizing stays inside the image; moving may leave it, and never mirrors.
      {plain, TextHandleRight, 400, 0, {{100, 100, 500, 200}, false, false}},
      {mirrored, TextHandleInside, 350, -150, {{450, -50, 650, 50}, true, false}},
  };
  // Deltas are totals from the placement at press: the right edge at 300 moved by −260 lands at
  // 40, left of 100, giving {40, 100, 100, 200}. Corner handles move both their edges, so TopRight
  // by 10, 20 sets the top to 120 and the right to 310.
  for (const auto &c : cases)
    EXPECT_EQ(DragTextRect(c.AtPress, c.Handle, c.Dx, c.Dy, Image), c.Result)
        << "handle " << c.Handle << " by " << c.Dx << "," << c.Dy << " mirrored "
        << c.AtPress.MirrorX;
}

TEST(TextRect, HandlesAreNineByNineSquaresTriedBeforeTheInside) {
  const TVxRect d{10, 20, 110, 81};  // middles 60 and 50; right 109, bottom 80
  const struct {
    TVxPoint Point;
    int32_t Handle;
  } cases[] = {
      {{60, 20}, TextHandleTop},    {{113, 16}, TextHandleTopRight},
      {{109, 50}, TextHandleRight}, {{105, 76}, TextHandleBottomRight},
      {{60, 84}, TextHandleBottom}, {{10, 80}, TextHandleBottomLeft},
      {{6, 54}, TextHandleLeft},    {{14, 24}, TextHandleTopLeft},
      {{60, 50}, TextHandleInside}, {{114, 50}, TextHandleNone},
      {{60, 85}, TextHandleNone},   {{30, 30}, TextHandleInside},
  };
  // Each handle is a 9 × 9 square centred on its point, reaching 4 pixels either way: (113, 16) is
  // 4 from the corner (109, 20) and hits, while (114, 50) is 5 from the right edge and hits
  // nothing. (105, 76) lies inside yet reports BottomRight, since handles are tested first.
  for (const auto &c : cases)
    EXPECT_EQ(HitTestTextHandles(d, c.Point), c.Handle) << c.Point.X << "," << c.Point.Y;
}

}  // namespace
