// The deformation engine against a literal reading of its definition: dense
// fields, one pixel at a time, the formulas as written.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/VxProgress.h"
#include "retouch/RetouchTestImages.h"
#include "retouch/VxBrushMasks.h"
#include "retouch/VxDeltaMatrix.h"
#include "retouch/VxRadialFilters.h"
#include "retouch/VxSkewing.h"

namespace {

// --- the literal definition ---------------------------------------------------

struct TLiteral {
  int32_t W = 0, H = 0;
  std::vector<TDelta> Field;
  // Row-major index computed in int32 before widening.
  TDelta &D(int32_t x, int32_t y) { return Field[static_cast<size_t>(y * W + x)]; }

  // Kept out of reach of constant folding: the compiler's own cosine may
  // differ from the library's in the last bit, and the engine runs the library's.
  [[gnu::noipa]] static double Profile(int32_t size, int32_t type, int32_t i, int32_t j) {
    // The centre c = size / 2 and r is the distance of grid point (i, j) from it; inside r < c the
    // weight is cos(π/2 · r/c), e.g. size 10 gives 1 at (5, 5) and 0 at (0, 5), where r = c.
    const double c = size / 2.0;
    const double r = std::sqrt((i - c) * (i - c) + (j - c) * (j - c));
    double p = r >= c ? 0 : std::cos((std::numbers::pi / 2) * r / c);
    // The cosine is not negative for r < c, but any tiny negative result would be cut to zero
    // here.
    if (p < 0) p = 0;
    // Other types raise the cosine to a power: 4, 2 or 1/2; any type without a branch uses it
    // unchanged.
    if (type == SkewCos4) return p * p * p * p;
    if (type == SkewCos2) return p * p;
    if (type == SkewCos12) return std::sqrt(p);
    return p;
  }
  // Bloat displacement points from (i, j) toward the centre, scaled by the profile, so pixels
  // fetch from nearer the middle; pucker flips the sign.
  static TDelta Template(int32_t size, int32_t type, int32_t effect, int32_t i, int32_t j) {
    const double c = size / 2.0;
    const double f = effect == SkewBloat ? 1.0 : -1.0;
    const double p = Profile(size, type, i, j);
    return {static_cast<float>(f * (c - i) * p), static_cast<float>(f * (c - j) * p)};
  }

  // Nearest fetch: rounds the displacement half to even, then clamps to the image, so any
  // displacement pointing outside fetches an edge pixel.
  void Fast(const TVxPixels &snap, int32_t x, int32_t y, const TVxPixels &image) {
    const TDelta d = D(x, y);
    int32_t sx = x + static_cast<int32_t>(std::nearbyint(d.X));
    int32_t sy = y + static_cast<int32_t>(std::nearbyint(d.Y));
    sx = std::clamp(sx, 0, W - 1);
    sy = std::clamp(sy, 0, H - 1);
    for (int c = 0; c < 3; ++c) image.PixelAddress(x, y)[c] = snap.PixelAddress(sx, sy)[c];
  }

  // A pixel counts as under the mask only if the mask has a byte there and that byte is nonzero.
  static bool Under(const TVxPixelMask &mask, int32_t x, int32_t y) {
    const uint8_t *m = mask.ByteAt(x, y);
    return m && *m != 0;
  }

  // One warp dab adds the move prev - cur, weighted by the profile around cur, to every masked
  // pixel, then refetches that pixel; a zero move changes nothing.
  [[gnu::noipa]] void Warp(int32_t size, int32_t type, const TVxPixelMask &mask,
                           const TVxRect &rect, TVxPoint prev, TVxPoint cur, const TVxPixels &snap,
                           const TVxPixels &image) {
    const int32_t h = size / 2;
    const int32_t a = prev.X - cur.X, b = prev.Y - cur.Y;
    if (a == 0 && b == 0) return;
    // The bounds stop at Right - 2 and Bottom - 2, so the last column and row of rect are never
    // visited.
    for (int32_t x = rect.Left; x <= rect.Right - 2; ++x)
      for (int32_t y = rect.Top; y <= rect.Bottom - 2; ++y) {
        if (!Under(mask, x, y)) continue;
        // Shifting by h places cur at brush index h, the profile centre for even sizes.
        const double w = Profile(size, type, x + h - cur.X, y + h - cur.Y);
        D(x, y).X += static_cast<float>(a * w);
        D(x, y).Y += static_cast<float>(b * w);
        Fast(snap, x, y, image);
      }
  }

  // Bloat strength is the drag distance from the press point, capped at 100; each dab adds only
  // the change since the previous dab, (s - prevStrength) / 100 times the template around the
  // press point, so the field holds template · s / 100 whatever path led to s.
  [[gnu::noipa]] void Bloat(int32_t size, int32_t type, int32_t effect, const TVxPixelMask &mask,
                            TVxPoint down, TVxPoint cur, double &prevStrength,
                            const TVxPixels &snap, const TVxPixels &image) {
    const int32_t h = size / 2;
    // The area is the brush square around the press point, clipped to the field; as in Warp, its
    // last row and column are skipped.
    const TVxRect area = IntersectRect(Bounds(down.X - h, down.Y - h, size, size), {0, 0, W, H});
    const int32_t a = down.X - cur.X, b = down.Y - cur.Y;
    const double s = std::min(std::sqrt(double(a) * a + double(b) * b), 100.0);
    const double e = (s - prevStrength) / 100;
    // A dab with no change in strength, e.g. one still beyond the cap, leaves field and pixels
    // alone.
    if (e == 0) return;
    for (int32_t x = area.Left; x <= area.Right - 2; ++x)
      for (int32_t y = area.Top; y <= area.Bottom - 2; ++y) {
        // The mask was placed at cur, so the press-point pixel (x, y) is tested at (x - a, y - b)
        // in cur's frame.
        if (!Under(mask, x - a, y - b)) continue;
        const TDelta t = Template(size, type, effect, x + h - down.X, y + h - down.Y);
        D(x, y).X += static_cast<float>(t.X * e);
        D(x, y).Y += static_cast<float>(t.Y * e);
        Fast(snap, x, y, image);
      }
    // The strength is stored only once the dab has been applied.
    prevStrength = s;
  }

  // Smoothstep falling from 1 at r = 0 to 0 at r = 1.
  static double Hermite(double r) { return r < 1 ? 2 * r * r * r - 3 * r * r + 1 : 0; }

  // Quality pass over rect: pixels whose displacement sums to at most 1e-5 keep their bytes, and
  // the rest are replaced by a Hermite-weighted mean of the source pixels within distance 1 of
  // their fetch point.
  void Quality(const TVxPixels &snap, const TVxRect &rect, const TVxPixels &image) {
    for (int32_t x = rect.Left; x < rect.Right; ++x)
      for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
        const TDelta d = D(x, y);
        if (std::fabs(double(d.X)) + std::fabs(double(d.Y)) <= 1e-5) continue;
        const double u = x + double(d.X), v = y + double(d.Y);
        float acc[3] = {0, 0, 0};
        float sum = 0;
        // The window runs from ceil(u - 1) to floor(u + 1), clipped to the image; when u is whole,
        // its two neighbours sit at distance 1 with weight 0, so the result is the exact pixel.
        for (auto k = static_cast<int32_t>(std::max(0.0, std::ceil(u - 1)));
             k <= std::min(double(W - 1), std::floor(u + 1)); ++k)
          for (auto l = static_cast<int32_t>(std::max(0.0, std::ceil(v - 1)));
               l <= std::min(double(H - 1), std::floor(v + 1)); ++l) {
            const auto w =
                static_cast<float>(Hermite(std::sqrt((u - k) * (u - k) + (v - l) * (v - l))));
            for (int c = 0; c < 3; ++c) acc[c] += w * float(snap.PixelAddress(k, l)[c]);
            sum += w;
          }
        // With no weight at all, e.g. a fetch point far outside the image, it falls back to the
        // edge pixel from Fast.
        if (sum > 0)
          for (int c = 0; c < 3; ++c) {
            // The division is done in float before widening, matching the engine's order.
            const double q = double(acc[c] / sum);
            image.PixelAddress(x, y)[c] =
                static_cast<uint8_t>(std::nearbyint(std::clamp(q, 0.0, 255.0)));
          }
        else
          Fast(snap, x, y, image);
      }
  }
};

// Gives to the format and bounds of from, then copies its pixels.
void Copy(TVxPixelBuffer &to, const TVxPixels &from) {
  to.SetFormatAndBounds(from.Format, from.GetBounds());
  to.Assign(from);
}

// Equal bounds and equal rows, at 3 bytes per pixel.
bool SamePixels(const TVxPixels &a, const TVxPixels &b) {
  if (a.GetBounds() != b.GetBounds()) return false;
  for (int32_t y = a.Top; y < a.Top + a.Height; ++y)
    if (std::memcmp(a.PixelAddress(a.Left, y), b.PixelAddress(b.Left, y), size_t(a.Width) * 3) != 0)
      return false;
  return true;
}

::testing::AssertionResult SameField(const TDeltaMatrix &field, TLiteral &literal) {
  // memcmp compares the exact bits, so even a sign-of-zero difference fails; the first mismatch is
  // reported with both values.
  for (int32_t y = 0; y < literal.H; ++y)
    for (int32_t x = 0; x < literal.W; ++x) {
      const TDelta got = field.At(x, y), want = literal.D(x, y);
      if (std::memcmp(&got, &want, sizeof got) != 0)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << "): " << got.X << ", "
                                             << got.Y << " instead of " << want.X << ", " << want.Y;
    }
  return ::testing::AssertionSuccess();
}

// The brush mask of the tools (hardness 128), placed at the dab around p.
void PlaceMask(TVxPixelMask &mask, int32_t size, TVxPoint p) {
  // Moving the mask origin to the brush rectangle lets ByteAt take canvas coordinates.
  BrushProfile(mask, size, 255, 128);
  const TVxRect r = BrushRect(p, size);
  mask.Left = r.Left;
  mask.Top = r.Top;
}

// One stroke played through the engine and the literal definition side by side.
struct TStrokeRun {
  // Snapshot is never written and every fetch reads from it; Image gets the engine's output and
  // LiteralImage the literal one.
  TVxPixelBuffer Snapshot, Image, LiteralImage;
  TDeltaMatrix Field;
  TLiteral Literal;
  TSkewBrush Brush;

  TStrokeRun(int32_t w, int32_t h, uint32_t seed) {
    FillNoise(Snapshot, {0, 0, w, h}, seed);
    Copy(Image, Snapshot);
    Copy(LiteralImage, Snapshot);
    Field.Reset(w, h);
    Literal.W = w;
    Literal.H = h;
    // The literal field starts at all zeros, like the freshly reset engine field.
    Literal.Field.assign(size_t(w) * size_t(h), TDelta{});
  }

  // Dabs at every point after the first, as a drag from points[0].
  void Stroke(int32_t size, int32_t type, int32_t effect, const std::vector<TVxPoint> &points) {
    // The brush is rebuilt per stroke, so a run can mix sizes, types and effects.
    BuildSkewBrush(Brush, size, type, effect);
    TVxPixelMask mask;
    const TVxPoint down = points.front();
    // Engine and literal keep separate strengths, so each tracks its own bloat progress.
    double strength = 0, literalStrength = 0;
    TVxPoint prev = down;
    TVxRect touched;
    // The first point is dabbed too but moves nothing: a warp has prev == cur and a bloat has
    // strength 0.
    for (const TVxPoint &cur : points) {
      PlaceMask(mask, size, cur);
      const TVxRect rect = IntersectRect(BrushRect(cur, size), Image.GetBounds());
      TVxRect changed;
      if (effect == SkewWarp) {
        ASSERT_TRUE(WarpStep(Brush, mask, rect, prev, cur, Field, Snapshot, Image, changed));
        Literal.Warp(size, type, mask, rect, prev, cur, Snapshot, LiteralImage);
      } else {
        ASSERT_TRUE(BloatStep(Brush, mask, down, cur, strength, Field, Snapshot, Image, changed));
        Literal.Bloat(size, type, effect, mask, down, cur, literalStrength, Snapshot, LiteralImage);
      }
      // The quality pass covers only the union of the rectangles the engine reported changed.
      touched = UnionRect(touched, changed);
      prev = cur;
    }
    TVxNoProgress progress;
    // The quality pass runs once, after all dabs, over what the fast fetches touched.
    RenderQuality(Snapshot, Field, touched, Image, progress);
    Literal.Quality(Snapshot, touched, LiteralImage);
  }
};

// steps + 1 points from from to to, with integer division truncating toward zero; steps must not
// be 0.
std::vector<TVxPoint> Line(TVxPoint from, TVxPoint to, int32_t steps) {
  std::vector<TVxPoint> points;
  for (int32_t i = 0; i <= steps; ++i)
    points.push_back({from.X + (to.X - from.X) * i / steps, from.Y + (to.Y - from.Y) * i / steps});
  return points;
}

// --- profiles -----------------------------------------------------------------

TEST(SkewBrush, ProfilesAreTheCosinePowersOneAtTheCentreAndZeroAtTheRim) {
  // Sizes 1, 11 and 129 are odd, so their profiles have no grid point exactly at the centre.
  for (int32_t size : {1, 10, 11, 64, 129}) {
    TSkewBrush brushes[4];
    for (int32_t type = 0; type < 4; ++type) {
      BuildSkewBrush(brushes[type], size, type, SkewBloat);
      const double c = size / 2.0;
      for (int32_t j = 0; j < size; ++j)
        for (int32_t i = 0; i < size; ++i) {
          SCOPED_TRACE(::testing::Message()
                       << "size " << size << " type " << type << " at " << i << ", " << j);
          // Exact equality: engine and literal must compute the same doubles, which is why Profile
          // is kept from being folded.
          ASSERT_EQ(brushes[type].P(i, j), TLiteral::Profile(size, type, i, j));
          const TDelta t = TLiteral::Template(size, type, SkewBloat, i, j);
          ASSERT_EQ(std::memcmp(&brushes[type].T(i, j), &t, sizeof t), 0);
          if (std::hypot(i - c, j - c) >= c) {
            ASSERT_EQ(brushes[type].P(i, j), 0.0);
          }
        }
      // Only even sizes have a grid point exactly at c, where the weight must be exactly 1.
      if (size % 2 == 0) {
        EXPECT_EQ(brushes[type].P(size / 2, size / 2), 1.0);
      }
    }
    // Cos12 is the broadest, Cos4 the most concentrated.
    for (int32_t j = 0; j < size; ++j)
      for (int32_t i = 0; i < size; ++i) {
        EXPECT_GE(brushes[SkewCos12].P(i, j), brushes[SkewCos].P(i, j));
        EXPECT_GE(brushes[SkewCos].P(i, j), brushes[SkewCos2].P(i, j));
        EXPECT_GE(brushes[SkewCos2].P(i, j), brushes[SkewCos4].P(i, j));
      }
  }
}

TEST(SkewBrush, PuckerIsBloatTurnedInwardsAndWarpHasNoTemplate) {
  TSkewBrush bloat, pucker, warp;
  BuildSkewBrush(bloat, 20, SkewCos, SkewBloat);
  BuildSkewBrush(pucker, 20, SkewCos, SkewPucker);
  BuildSkewBrush(warp, 20, SkewCos, SkewWarp);
  // Warp uses the profile alone and builds no template.
  EXPECT_TRUE(warp.Template.empty());
  for (size_t n = 0; n < bloat.Template.size(); ++n) {
    EXPECT_EQ(bloat.Template[n].X, -pucker.Template[n].X);
    EXPECT_EQ(bloat.Template[n].Y, -pucker.Template[n].Y);
  }
}

// --- strokes against the literal definition ---------------------------------------

struct TStrokeCase {
  const char *Name;
  int32_t Size, Type, Effect;
  std::vector<TVxPoint> Points;
};

TEST(SkewStroke, EveryStrokeGivesTheDefinitionsFieldAndPixels) {
  // Cases cover strokes crossing tiles, odd sizes, strokes over each image edge, a brush wider
  // than the image, bloat dragged out past the cap and back, and pucker in a corner.
  const TStrokeCase cases[] = {
      {"warp across tiles", 40, SkewCos, SkewWarp, Line({30, 40}, {150, 90}, 12)},
      {"warp odd size cos4", 21, SkewCos4, SkewWarp, Line({60, 60}, {70, 20}, 5)},
      {"warp over the left and top edges", 50, SkewCos12, SkewWarp, Line({10, 8}, {-20, 2}, 6)},
      {"warp over the right and bottom edges", 64, SkewCos2, SkewWarp,
       Line({190, 140}, {215, 160}, 5)},
      {"warp wide brush", 150, SkewCos, SkewWarp, Line({100, 75}, {60, 75}, 4)},
      {"bloat out and back",
       60,
       SkewCos,
       SkewBloat,
       {{100, 70}, {120, 70}, {170, 120}, {300, 70}, {110, 70}, {104, 72}}},
      {"pucker at the corner", 80, SkewCos12, SkewPucker, Line({5, 5}, {60, 40}, 7)},
      {"bloat odd size cos4", 33, SkewCos4, SkewBloat, Line({120, 40}, {120, 100}, 6)},
  };
  for (const TStrokeCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TStrokeRun run(200, 150, 7);
    run.Stroke(c.Size, c.Type, c.Effect, c.Points);
    // A second stroke composes over the first.
    run.Stroke(c.Size, c.Type, c.Effect, Line(c.Points.back(), c.Points.front(), 3));
    EXPECT_TRUE(SameField(run.Field, run.Literal));
    EXPECT_TRUE(SamePixels(run.Image, run.LiteralImage));
    // Guards against a stroke that did nothing passing both comparisons.
    EXPECT_FALSE(SamePixels(run.Image, run.Snapshot));
  }
}

// One dab 150 pixels from the press point hits the cap at once, so e = 1 and the field is the
// template exactly; x < 129 and y < 104 exclude the skipped last column and row of the 70..130 by
// 45..105 area.
TEST(SkewStroke, BloatDraggedPastTheCapAppliesTheTemplateExactlyOnce) {
  for (int32_t effect : {SkewBloat, SkewPucker}) {
    TStrokeRun run(200, 150, 3);
    const TVxPoint down{100, 75};
    run.Stroke(60, SkewCos, effect, {down, {down.X + 150, down.Y}});
    TVxPixelMask mask;
    PlaceMask(mask, 60, down);
    for (int32_t y = 45; y < 105; ++y)
      for (int32_t x = 70; x < 130; ++x) {
        const TDelta want =
            TLiteral::Template(60, SkewCos, effect, x + 30 - down.X, y + 30 - down.Y);
        const bool in = x < 129 && y < 104 && TLiteral::Under(mask, x, y);
        const TDelta got = run.Field.At(x, y);
        ASSERT_EQ(got, in ? want : TDelta{}) << x << ", " << y;
      }
  }
}

// Bloat returns to the press point, so its net strength is 0 and only float rounding remains; the
// earlier warp must survive untouched.
TEST(SkewStroke, DraggingBackToThePressPointUndoesTheBloatUpToRounding) {
  TStrokeRun run(200, 150, 5);
  run.Stroke(40, SkewCos, SkewWarp, Line({40, 40}, {80, 60}, 4));  // something before
  const TDeltaBlock before = run.Field.Copy({0, 0, 200, 150});
  run.Stroke(70, SkewCos2, SkewBloat, {{100, 80}, {130, 80}, {170, 110}, {120, 90}, {100, 80}});
  const TDeltaBlock after = run.Field.Copy({0, 0, 200, 150});
  for (size_t n = 0; n < before.Values.size(); ++n) {
    ASSERT_NEAR(after.Values[n].X, before.Values[n].X, 1e-4);
    ASSERT_NEAR(after.Values[n].Y, before.Values[n].Y, 1e-4);
  }
}

// Each warp dab is weighted around a different cur, so moves that sum to zero still leave
// displacement.
TEST(SkewStroke, AWarpEndingWhereItBeganStillMovesPixels) {
  TStrokeRun run(200, 150, 9);
  run.Stroke(60, SkewCos, SkewWarp, {{100, 75}, {115, 75}, {130, 75}, {115, 75}, {100, 75}});
  EXPECT_FALSE(SamePixels(run.Image, run.Snapshot));
  EXPECT_NE(run.Field.At(125, 75), TDelta{});
}

TEST(SkewStroke, ADabThatMovesNothingChangesNothing) {
  TStrokeRun run(100, 100, 2);
  TSkewBrush brush;
  TVxPixelMask mask;
  // changed starts non-empty to show that a step which moves nothing empties it.
  TVxRect changed{1, 1, 2, 2};
  BuildSkewBrush(brush, 30, SkewCos, SkewWarp);
  PlaceMask(mask, 30, {50, 50});
  ASSERT_TRUE(WarpStep(brush, mask, BrushRect({50, 50}, 30), {50, 50}, {50, 50}, run.Field,
                       run.Snapshot, run.Image, changed));
  EXPECT_TRUE(changed.IsEmpty());
  BuildSkewBrush(brush, 30, SkewCos, SkewBloat);
  // Strength already at the cap and a 150-pixel drag still gives 100, so e = 0.
  double strength = 100;
  ASSERT_TRUE(BloatStep(brush, mask, {50, 50}, {50, 200}, strength, run.Field, run.Snapshot,
                        run.Image, changed));
  EXPECT_TRUE(changed.IsEmpty());
  EXPECT_TRUE(SamePixels(run.Image, run.Snapshot));
  TDeltaMatrix fresh;
  fresh.Reset(100, 100);
  // The unchanged byte count shows the no-op dabs allocated no tiles.
  EXPECT_EQ(run.Field.HeldBytes(), fresh.HeldBytes());
}

// --- fetching -------------------------------------------------------------------

TEST(SkewFetch, DisplacementsPointingOutsideFetchTheEdgePixel) {
  struct TCase {
    TDelta D;
    TVxPoint At, Source;
  } cases[] = {
      {{-500, 0}, {3, 4}, {0, 4}},     {{0, -9.5f}, {3, 4}, {3, 0}},
      {{1e9f, 1e9f}, {3, 4}, {19, 9}}, {{2.5f, 0}, {3, 4}, {5, 4}},  // halves to even
      {{3.5f, -0.5f}, {3, 4}, {7, 4}},
  };
  for (const TCase &c : cases) {
    TStrokeRun run(20, 10, 4);
    // A tile must be touched before Span can write into it.
    ASSERT_TRUE(run.Field.Touch({c.At.X, c.At.Y, c.At.X + 1, c.At.Y + 1}));
    *run.Field.Span(c.At.X, c.At.Y) = c.D;
    ResampleFast(run.Snapshot, run.Field, c.At.X, c.At.Y, run.Image);
    EXPECT_EQ(std::memcmp(run.Image.PixelAddress(c.At.X, c.At.Y),
                          run.Snapshot.PixelAddress(c.Source.X, c.Source.Y), 3),
              0)
        << c.D.X << ", " << c.D.Y;
    // The filter finds nothing in reach far outside and falls back to the edge pixel too.
    run.Literal.D(c.At.X, c.At.Y) = c.D;
    RenderQualityRows(run.Snapshot, run.Field, run.Image.GetBounds(), run.Image);
    run.Literal.Quality(run.Snapshot, run.Image.GetBounds(), run.LiteralImage);
    EXPECT_TRUE(SamePixels(run.Image, run.LiteralImage));
  }
}

TEST(SkewFetch, TwoThreadsRenderTheSameBytesAsOneAndAsTheDefinition) {
  // A 900 x 700 canvas with two large strokes; RenderQuality over the whole image must match a
  // single RenderQualityRows call and the literal pass.
  TStrokeRun run(900, 700, 11);
  run.Stroke(400, SkewCos12, SkewBloat, {{450, 350}, {470, 400}});
  run.Stroke(300, SkewCos, SkewWarp, Line({300, 300}, {500, 420}, 8));
  TVxPixelBuffer one;
  Copy(one, run.Image);
  RenderQualityRows(run.Snapshot, run.Field, one.GetBounds(), one);
  TVxNoProgress progress;
  RenderQuality(run.Snapshot, run.Field, run.Image.GetBounds(), run.Image, progress);
  run.Literal.Quality(run.Snapshot, run.LiteralImage.GetBounds(), run.LiteralImage);
  EXPECT_TRUE(SamePixels(run.Image, one));
  EXPECT_TRUE(SamePixels(run.Image, run.LiteralImage));
}

TEST(SkewFetch, HermiteIsTheSmoothStepOfTheDistance) {
  // Checks 0.5, where 2/8 - 3/4 + 1 = 0.5, and that distances of 1 and beyond weigh nothing.
  EXPECT_EQ(HermiteFilter(0), 1.0);
  EXPECT_EQ(HermiteFilter(0.5), 0.5);
  EXPECT_EQ(HermiteFilter(1), 0.0);
  EXPECT_EQ(HermiteFilter(7), 0.0);
}

// --- the sparse field -------------------------------------------------------------

TEST(DeltaMatrix, AStrokeOnALargePhotoHoldsOnlyTheTilesItTouched) {
  TDeltaMatrix field;
  // A dense 6000 x 4000 field would hold 24 million deltas, while this stroke should stay within
  // 16 MiB of tiles.
  field.Reset(6000, 4000);
  TVxPixelBuffer snapshot, image;
  FillNoise(snapshot, {0, 0, 6000, 4000}, 1);
  Copy(image, snapshot);
  TSkewBrush brush;
  BuildSkewBrush(brush, 200, SkewCos, SkewWarp);
  TVxPixelMask mask;
  // The stroke runs inside a journal, as a tool stroke would.
  field.BeginJournal();
  TVxPoint prev{1000, 1000};
  for (const TVxPoint &cur : Line({1000, 1000}, {1600, 1300}, 30)) {
    PlaceMask(mask, 200, cur);
    TVxRect changed;
    ASSERT_TRUE(
        WarpStep(brush, mask, BrushRect(cur, 200), prev, cur, field, snapshot, image, changed));
    prev = cur;
  }
  field.EndJournal();
  EXPECT_LE(field.HeldBytes(), size_t{16} << 20);
  EXPECT_GT(field.HeldBytes(), 0u);
}

TEST(DeltaMatrix, TheJournalKeepsTheValuesBeforeTheStroke) {
  TDeltaMatrix field;
  field.Reset(300, 200);
  ASSERT_TRUE(field.Touch({10, 10, 11, 11}));
  *field.Span(10, 10) = {1, 2};
  // Inside the journal, CommittedAt and CopyCommitted still show the values from before
  // BeginJournal, while Span writes go live.
  field.BeginJournal();
  ASSERT_TRUE(field.Touch({0, 0, 300, 200}));
  *field.Span(10, 10) = {5, 6};
  *field.Span(250, 150) = {7, 8};
  EXPECT_EQ(field.CommittedAt(10, 10), (TDelta{1, 2}));
  EXPECT_EQ(field.CommittedAt(250, 150), TDelta{});
  const TDeltaBlock old = field.CopyCommitted({5, 5, 260, 160});
  EXPECT_EQ(old.At(10, 10), (TDelta{1, 2}));
  EXPECT_EQ(old.At(250, 150), TDelta{});
  field.EndJournal();
  // Ending the journal makes the new values the committed ones.
  EXPECT_EQ(field.CommittedAt(250, 150), (TDelta{7, 8}));
  // Pasting the old block back restores both; zeros create no tiles.
  ASSERT_TRUE(field.Paste(old));
  EXPECT_EQ(field.At(10, 10), (TDelta{1, 2}));
  EXPECT_EQ(field.At(250, 150), TDelta{});
  TDeltaMatrix empty;
  empty.Reset(300, 200);
  const size_t bare = empty.HeldBytes();
  // A block of zeros pasted into an empty field must not allocate any tile.
  ASSERT_TRUE(empty.Paste(field.Copy({100, 100, 200, 140})));
  EXPECT_EQ(empty.HeldBytes(), bare);
}

}  // namespace
