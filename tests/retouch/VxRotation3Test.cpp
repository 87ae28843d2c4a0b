/*
 * Checks the rotation renderer byte for byte against LiteralRender, a per-pixel restatement of its
 * definition. LiteralRender sizes the canvas from the source diagonal and the angle, maps each
 * canvas column back into the source by exact endpoints and stepping, paints outside pixels white
 * while recording them in an outside map, and otherwise filters with a radial kernel. The tests
 * run every available code path, whole canvases and cut windows, the refused inputs, the
 * line-to-angle helper, an exact quarter turn built from two steps, and the auto-crop search over
 * outside maps.
 */
#include "retouch/VxRotation3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "imaging/VxPixels.h"
#include "retouch/RetouchTestImages.h"

namespace {

// --- The definition, one canvas pixel after the other ------------------------

double LiteralFilter(int32_t index, double r) {
  // Kernel weight at distance r for a filter index; index 0 never reaches here because
  // LiteralRender copies the nearest pixel, and any index without a case weighs 1.
  constexpr double pi = std::numbers::pi;
  switch (index) {
    case 1:
      // Linear tent: weight 1 at the centre falling to 0 at distance 1.
      return r < 1.0 ? 1.0 - r : 0.0;
    case 2:
      // Smoothstep of the distance, e.g. r = 0.5 gives 0.25 - 0.75 + 1 = 0.5.
      return r < 1.0 ? 2.0 * r * r * r - 3.0 * r * r + 1.0 : 0.0;
    case 3:
      // Quadratic pieces that meet at r = 0.5, where both give 0.5 (0.75 - 0.25 and 0.5 * 1 * 1).
      return r < 0.5 ? 0.75 - r * r : r < 1.5 ? 0.5 * (r - 1.5) * (r - 1.5) : 0.0;
    case 4:
      // Cubic pieces that meet at r = 1 with value 1/6 on both sides; the centre weight is 2/3.
      return r < 1.0   ? r * r * r / 2.0 - r * r + 2.0 / 3.0
             : r < 2.0 ? (2.0 - r) * (2.0 - r) * (2.0 - r) / 6.0
                       : 0.0;
    case 5:
      // Cubic pieces that meet at r = 1 with value 1/18 on both sides; the outer piece dips
      // slightly below zero (about -0.035 at r = 1.5), so sums can leave 0..255 and are clamped
      // below.
      return r < 1.0   ? 7.0 / 6.0 * r * r * r - 2.0 * r * r + 8.0 / 9.0
             : r < 2.0 ? -7.0 / 18.0 * r * r * r + 2.0 * r * r - 10.0 / 3.0 * r + 16.0 / 9.0
                       : 0.0;
    case 6:
      // The r == 0 guard avoids 0/0; the formula is a sinc windowed by a wider sinc, reaching to r
      // = 3 with negative lobes.
      if (r == 0.0) return 1.0;
      return r < 3.0 ? std::sin(pi * r) * std::sin(pi * r / 3.0) / (pi * pi * r * r / 3.0) : 0.0;
    default:
      return 1.0;
  }
}

// Reach of each filter index, matching the last nonzero piece of LiteralFilter; it bounds the
// source window searched per canvas pixel.
constexpr double LiteralRadius[] = {0.0, 1.0, 1.0, 1.5, 2.0, 2.0, 3.0};

// Expected result of one render: canvas size, pixels, and the outside map.
struct TLiteral {
  int32_t NewWidth = 0, NewHeight = 0;
  TVxPixelBuffer Canvas;
  TVxOutsideMap Map;
};

// The literal rendering: size the canvas, then fill it column by column, recording for each pixel
// whether it falls outside the source.
void LiteralRender(const TVxPixelBuffer &src, long double angle, int32_t filter, TLiteral &out) {
  const int32_t sw = src.Width, sh = src.Height;
  // The source corners lie at angle ±base from the centre, so the larger of the two |cos| (or
  // |sin|) times the diagonal gives the turned width (or height); e.g. 37 x 23 at angle 0 yields
  // 37 x 23 again.
  const long double diagonal =
      std::sqrt(static_cast<long double>(sw) * sw + static_cast<long double>(sh) * sh);
  // A width below 2 divides by 1 instead, so a 1 x 9 source uses atan(9).
  const long double base = std::atan(static_cast<long double>(sh) / (sw < 2 ? 1 : sw));
  const long double cx =
      std::max(std::fabs(std::cos(angle + base)), std::fabs(std::cos(angle - base)));
  const long double sy =
      std::max(std::fabs(std::sin(angle + base)), std::fabs(std::sin(angle - base)));
  // nearbyint rounds by the current mode, round-half-to-even by default, as the renderer must.
  out.NewWidth = static_cast<int32_t>(std::nearbyint(diagonal * cx));
  out.NewHeight = static_cast<int32_t>(std::nearbyint(diagonal * sy));
  // Centres sit midway across the pixel grid, so canvas and source turn about their middles.
  const long double dx0 = (out.NewWidth - 1) / 2.0L, dy0 = (out.NewHeight - 1) / 2.0L;
  const long double sx0 = (sw - 1) / 2.0L, sy0 = (sh - 1) / 2.0L;
  out.Canvas.SetFormatAndBounds(PixelFormat24, {0, 0, out.NewWidth, out.NewHeight});
  out.Map.Width = out.NewWidth;
  out.Map.Height = out.NewHeight;
  // Every cell starts at 0 and each one is overwritten in the loop below.
  out.Map.Cells.assign(static_cast<size_t>(out.NewWidth) * out.NewHeight, 0);
  const long double c = std::cos(angle), s = std::sin(angle);
  for (int32_t x = 0; x < out.NewWidth; ++x) {
    // Maps canvas pixel (x, y) of this column to its source position by turning the offset from
    // the canvas centre by the angle and adding the source centre.
    const auto S = [&](int32_t y, long double &px, long double &py) {
      px = (x - dx0) * c - (y - dy0) * s + sx0;
      py = (x - dx0) * s + (y - dy0) * c + sy0;
    };
    long double x0, y0, x1, y1;
    // Only the column's first and last pixels are mapped exactly; the rest come from stepping fx
    // and fy in double, so the expected bytes carry the same accumulated rounding as a renderer
    // that steps each column from the canvas top.
    S(0, x0, y0);
    S(out.NewHeight - 1, x1, y1);
    // A one-pixel-high canvas would divide by zero, so n is at least 1.
    const long double n = std::max(out.NewHeight - 1, 1);
    double fx = static_cast<double>(x0), fy = static_cast<double>(y0);
    const auto stepX = static_cast<double>((x1 - x0) / n),
               stepY = static_cast<double>((y1 - y0) / n);
    for (int32_t y = 0; y < out.NewHeight; ++y, fx += stepX, fy += stepY) {
      uint8_t *o = out.Canvas.PixelAddress(x, y);
      const auto u = static_cast<int32_t>(std::nearbyint(fx)),
                 v = static_cast<int32_t>(std::nearbyint(fy));
      // Inside or outside is decided by the rounded source position alone, even for filters whose
      // window reaches past the source edge.
      const bool outside = u < 0 || u > sw - 1 || v < 0 || v > sh - 1;
      out.Map.Cells[static_cast<size_t>(y) * out.NewWidth + x] = outside;
      if (outside) {
        // Outside pixels are painted white.
        o[0] = o[1] = o[2] = 255;
        continue;
      }
      // Filter 0 copies the rounded source pixel unweighted.
      if (filter == 0) {
        const uint8_t *p = src.PixelAddress(u, v);
        o[0] = p[0], o[1] = p[1], o[2] = p[2];
        continue;
      }
      const double R = LiteralRadius[filter];
      // Sums are float, so the expected bytes follow float accumulation order: rows j outer,
      // columns i inner.
      float wsum = 0, sum[3] = {0, 0, 0};
      // The window is clipped to the source, so near the edges the weights are renormalised over
      // the pixels that exist.
      for (auto j = std::max(0, static_cast<int32_t>(std::floor(fy - R)));
           j <= std::min(static_cast<int32_t>(std::ceil(fy + R)), sh - 1); ++j)
        for (auto i = std::max(0, static_cast<int32_t>(std::floor(fx - R)));
             i <= std::min(static_cast<int32_t>(std::ceil(fx + R)), sw - 1); ++i) {
          const auto w = static_cast<float>(
              LiteralFilter(filter, std::sqrt((fx - i) * (fx - i) + (fy - j) * (fy - j))));
          wsum += w;
          for (int k = 0; k < 3; ++k) sum[k] += w * src.PixelAddress(i, j)[k];
        }
      // A window with zero total weight gives black; otherwise the rounded weighted mean is
      // clamped to a byte.
      for (int k = 0; k < 3; ++k)
        o[k] = wsum == 0.0f
                   ? 0
                   : static_cast<uint8_t>(std::clamp(std::nearbyint(sum[k] / wsum), 0.0f, 255.0f));
    }
  }
}

// Label for SCOPED_TRACE naming size, angle and filter.
std::string Where(int32_t w, int32_t h, long double angle, int32_t filter) {
  return std::to_string(w) + " x " + std::to_string(h) + " by " +
         std::to_string(static_cast<double>(angle)) + " with " + RadialFilter(filter).Name;
}

// First differing pixel, or -1.
int64_t FirstDifference(const TVxPixels &a, const TVxPixels &b, int32_t width, int32_t height) {
  // Each buffer is read from its own Left and Top, so buffers with different origins compare; 3
  // bytes per pixel are assumed and the result is y * width + x / 3.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width * 3; ++x)
      if (a.PixelAddress(a.Left, a.Top + y)[x] != b.PixelAddress(b.Left, b.Top + y)[x])
        return int64_t{y} * width + x / 3;
  return -1;
}

// One degree in radians.
constexpr long double Deg = std::numbers::pi_v<long double> / 180;

// Cases include tiny turns, turns just short of ±45 and ±90 degrees, one-pixel-wide and
// one-pixel-high sources, zero, and nearly a half turn.
TEST(Rotation3, EveryFilterGivesTheDefinitionsBytesAndMap) {
  const struct {
    int32_t Width, Height;
    long double Angle;
  } cases[] = {
      {37, 23, 0.6L * Deg}, {37, 23, -0.013L},
      {24, 41, 45 * Deg},   {24, 41, -45 * Deg + 0.004L},
      {31, 17, 90 * Deg},   {31, 17, -90 * Deg + 0.003L},
      {1, 9, 30 * Deg},     {9, 1, -7 * Deg},
      {33, 29, 0.0L},       {29, 35, 180 * Deg - 0.2L},
  };
  for (const auto &c : cases) {
    TVxPixelBuffer src;
    // The seed depends on the size, so each case gets different noise.
    FillNoise(src, {0, 0, c.Width, c.Height}, static_cast<uint32_t>(c.Width * 7 + c.Height));
    for (int32_t filter = 0; filter < RadialFilterCount; ++filter) {
      SCOPED_TRACE(Where(c.Width, c.Height, c.Angle, filter));
      TLiteral want;
      LiteralRender(src, c.Angle, filter, want);
      const TVxRotation3Geometry g = Rotation3Geometry(c.Width, c.Height, c.Angle);
      // The sizes must agree before rendering, since both canvases are allocated from them.
      ASSERT_EQ(g.NewWidth, want.NewWidth);
      ASSERT_EQ(g.NewHeight, want.NewHeight);
      // Every available code path must give the literal bytes, not merely close ones.
      for (TRetouchCode code : AvailableRetouchCodes()) {
        TVxPixelBuffer got(PixelFormat24, {0, 0, g.NewWidth, g.NewHeight});
        ASSERT_TRUE(
            RenderRotation3With(code, src, g, filter, {0, 0, g.NewWidth, g.NewHeight}, got));
        EXPECT_EQ(FirstDifference(got, want.Canvas, g.NewWidth, g.NewHeight), -1) << CodeName(code);
      }
      // The outside map does not depend on the filter, yet it is checked for each one.
      EXPECT_EQ(Rotation3OutsideMap(g).Cells, want.Map.Cells);
    }
  }
}

// Large enough for two bands of columns, and a window cut from the middle:
// each column still steps from the canvas top.
TEST(Rotation3, TwoBandsAndAWindowGiveTheSameBytes) {
  // 401 x 333 at 5 degrees gives a canvas wide enough for more than one band of columns.
  TVxPixelBuffer src;
  FillNoise(src, {0, 0, 401, 333}, 5);
  // Index 5 is passed as a plain number.
  for (int32_t filter : {RadialFilterNearest, RadialFilterHermite, 5}) {
    SCOPED_TRACE(Where(401, 333, 5 * Deg, filter));
    TLiteral want;
    LiteralRender(src, 5 * Deg, filter, want);
    const TVxRotation3Geometry g = Rotation3Geometry(401, 333, 5 * Deg);
    // whole holds the literal canvas cut by ApplyAutoCrop to the auto-crop rectangle; it is the
    // reference for the window render below.
    const TVxRect crop = FindAutoCropRect(want.Map);
    TVxPixelBuffer whole(PixelFormat24, {0, 0, g.NewWidth, g.NewHeight});
    whole.Assign(want.Canvas);
    ApplyAutoCrop(whole, crop);
    for (TRetouchCode code : AvailableRetouchCodes()) {
      SCOPED_TRACE(CodeName(code));
      TVxPixelBuffer got(PixelFormat24, {0, 0, g.NewWidth, g.NewHeight});
      // The progress callback reports a column count, and its last call must cover all canvas
      // columns.
      int32_t lastColumns = 0;
      ASSERT_TRUE(RenderRotation3With(code, src, g, filter, {0, 0, g.NewWidth, g.NewHeight}, got,
                                      [&](int32_t columns) { lastColumns = columns; }));
      EXPECT_EQ(lastColumns, g.NewWidth);
      EXPECT_EQ(FirstDifference(got, want.Canvas, g.NewWidth, g.NewHeight), -1);

      // The destination starts at (10, 20), so a window render must not assume its destination
      // starts at zero; FirstDifference reads each buffer from its own origin.
      TVxPixelBuffer cropped(PixelFormat24, {10, 20, 10 + crop.Width(), 20 + crop.Height()});
      ASSERT_TRUE(RenderRotation3With(code, src, g, filter, crop, cropped));
      EXPECT_EQ(FirstDifference(cropped, whole, crop.Width(), crop.Height()), -1);
    }
  }
}

// Rejected: a 32-bit alpha source, a filter index past the last filter, a window wider than the
// canvas, and a window with a negative left edge.
TEST(Rotation3, RefusesWhatItCannotRender) {
  TVxPixelBuffer src, dest(PixelFormat24, {0, 0, 50, 50});
  FillNoise(src, {0, 0, 20, 20}, 1);
  const TVxRotation3Geometry g = Rotation3Geometry(20, 20, 0.1L);
  TVxPixelBuffer alpha(PixelFormat32Alpha, {0, 0, 20, 20});
  EXPECT_FALSE(RenderRotation3(alpha, g, 0, {0, 0, 5, 5}, dest));
  EXPECT_FALSE(RenderRotation3(src, g, RadialFilterCount, {0, 0, 5, 5}, dest));
  EXPECT_FALSE(RenderRotation3(src, g, 0, {0, 0, g.NewWidth + 1, 5}, dest));
  EXPECT_FALSE(RenderRotation3(src, g, 0, {-1, 0, 5, 5}, dest));
}

// LineAngleStep returns the turn that makes a line level or upright, whichever is nearer; the
// cases cover both orders of the endpoints and both directions of slope.
TEST(Rotation3, ALineTurnsByWhatMakesItLevelOrUpright) {
  const struct {
    TVxPoint Start, End;
    long double Step;
    bool Upright;
  } cases[] = {
      {{0, 0}, {100, 10}, std::atan(0.1L), false},
      {{100, 10}, {0, 0}, std::atan(0.1L), false},
      // 80 degrees from horizontal: the remainder to upright.
      {{0, 0}, {17, 98}, -std::atan(17.0L / 98), true},
      {{0, 100}, {100, 0}, 45 * Deg, true},
      {{5, 5}, {60, -3}, std::atan(-8.0L / 55), false},
  };
  for (const auto &c : cases) {
    const auto step = LineAngleStep(c.Start, c.End);
    ASSERT_TRUE(step);
    EXPECT_NEAR(static_cast<double>(*step), static_cast<double>(c.Step), 1e-15);
    // The canvas shows the source turned back by the angle: the line's
    // direction there.
    const long double dx = c.End.X - c.Start.X, dy = c.End.Y - c.Start.Y;
    // Turns the line's direction by -step, giving its direction on the canvas; upright needs tx =
    // 0, level needs ty = 0.
    const long double tx = dx * std::cos(*step) + dy * std::sin(*step);
    const long double ty = -dx * std::sin(*step) + dy * std::cos(*step);
    EXPECT_NEAR(static_cast<double>(c.Upright ? tx : ty), 0.0, 1e-12);
  }
  // Lines already level or upright and zero-length lines give no step.
  EXPECT_FALSE(LineAngleStep({3, 4}, {90, 4}));
  EXPECT_FALSE(LineAngleStep({3, 4}, {3, 80}));
  EXPECT_FALSE(LineAngleStep({3, 4}, {3, 4}));
}

// A 45-degree line gives a 45-degree step, so two steps make 90 degrees: 400 x 300 becomes 300 x
// 400 with no outside pixels.
TEST(Rotation3, TwoHalfQuarterTurnsGiveAQuarterTurnWithoutCorners) {
  TVxPixelBuffer src;
  FillNoise(src, {0, 0, 400, 300}, 9);
  const long double step = *LineAngleStep({0, 100}, {100, 0});
  const TVxRotation3Geometry g = Rotation3Geometry(400, 300, step + step);
  ASSERT_EQ(g.NewWidth, 300);
  ASSERT_EQ(g.NewHeight, 400);
  const TVxOutsideMap map = Rotation3OutsideMap(g);
  EXPECT_EQ(std::count(map.Cells.begin(), map.Cells.end(), 1), 0);
  EXPECT_EQ(FindAutoCropRect(map), (TVxRect{0, 0, 300, 400}));
  // Sample positions land on whole pixels, and the Hermite weight is 0 at distance 1, so both
  // filters must reproduce source pixels exactly.
  for (int32_t filter : {RadialFilterNearest, RadialFilterHermite}) {
    TVxPixelBuffer got(PixelFormat24, {0, 0, 300, 400});
    ASSERT_TRUE(RenderRotation3(src, g, filter, {0, 0, 300, 400}, got));
    // Canvas (x, y) shows source (399 - y, x): a quarter turn to the left.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 400; ++y)
      for (int32_t x = 0; x < 300; ++x)
        wrong += std::memcmp(got.PixelAddress(x, y), src.PixelAddress(399 - y, x), 3) != 0;
    EXPECT_EQ(wrong, 0) << RadialFilter(filter).Name;
  }
}

// '#' marks an outside cell, anything else an inside one; rows must be non-empty and equal in
// length.
TVxOutsideMap MapOf(const std::vector<std::string> &rows) {
  TVxOutsideMap map;
  map.Height = static_cast<int32_t>(rows.size());
  map.Width = static_cast<int32_t>(rows[0].size());
  for (const std::string &row : rows)
    for (char c : row) map.Cells.push_back(c == '#');
  return map;
}

// Rectangles read left, top, right, bottom with right and bottom exclusive; a map with nothing
// clean gives the empty rectangle.
TEST(Rotation3, AutoCropKeepsACleanRectangleThatNoCleanLineWidens) {
  const struct {
    const char *Name;
    TVxOutsideMap Map;
    TVxRect Want;
  } cases[] = {
      {"all clean", MapOf({"....", "....", "...."}), {0, 0, 4, 3}},
      {"corners",
       MapOf({"##......##", "#........#", "..........", "..........", "#........#", "##......##"}),
       {1, 1, 9, 5}},
      // The cross reaches the edges; trimming takes a line off each side per pass.
      {"diamond",
       MapOf({"####..####", "###....###", "##......##", "#........#", "##......##", "###....###",
              "####..####"}),
       {2, 2, 8, 5}},
      {"nothing clean", MapOf({"###", "###", "###"}), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FindAutoCropRect(c.Map), c.Want);
  }
  // A real turn: the rectangle is clean and every side is held by an
  // unclean pixel or the canvas edge.
  for (long double angle : {3 * Deg, -7 * Deg, 44 * Deg, 89 * Deg}) {
    const TVxOutsideMap map = Rotation3OutsideMap(Rotation3Geometry(301, 203, angle));
    const TVxRect r = FindAutoCropRect(map);
    ASSERT_FALSE(r.IsEmpty());
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) ASSERT_FALSE(map.Outside(x, y)) << x << "," << y;
    const auto rowDirty = [&](int32_t y) {
      for (int32_t x = r.Left; x < r.Right; ++x)
        if (map.Outside(x, y)) return true;
      return false;
    };
    const auto columnDirty = [&](int32_t x) {
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        if (map.Outside(x, y)) return true;
      return false;
    };
    // The row just above must hold an outside cell, unless the rectangle already starts at row 0.
    EXPECT_TRUE(r.Top == 0 || rowDirty(r.Top - 1));
    EXPECT_TRUE(r.Bottom == map.Height || rowDirty(r.Bottom));
    EXPECT_TRUE(r.Left == 0 || columnDirty(r.Left - 1));
    EXPECT_TRUE(r.Right == map.Width || columnDirty(r.Right));
  }
}

}  // namespace
