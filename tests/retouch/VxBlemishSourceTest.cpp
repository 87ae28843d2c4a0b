/*
 * Checks the blemish source search against a slow literal scan over every candidate square, on
 * noise and skin-like images with a darkened spot, for each instruction set the machine runs. It
 * then patches spots on a real portrait and compares the result with the skin's own texture.
 * TScene keeps Backup, the pixels read, and Image, the pixels written. Start copies the first into
 * the second. Prepare builds a TAreaCorrelator in a fixed order: SetDefect for every pixel, then
 * BuildAreas, DropLongDefect and ComputeBlendWeights. The literal functions read the engine's
 * Interior and Ring areas, W, Left, Top and Backup, so they share its areas but not its search
 * code.
 */
#include "retouch/VxBlemishSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>

#include "imaging/codecs/VxImage.h"
#include "retouch/RetouchTestImages.h"
#include "support/TestSupport.h"

namespace {

using TDefect = std::function<bool(int32_t x, int32_t y)>;  // local to the target

struct TScene {
  TVxPixelBuffer Backup;
  TVxPixelBuffer Image;
  std::unique_ptr<TAreaCorrelator> Engine;

  // Image gets Backup's bounds and contents, so patches write to Image while the search still
  // reads Backup.
  void Start() {
    Image.SetFormatAndBounds(PixelFormat24, Backup.GetBounds());
    Image.Assign(Backup);
  }
  // The engine over target, prepared as the tool prepares it.
  TAreaCorrelator &Prepare(const TVxRect &target, const TDefect &defect) {
    // Each call replaces the previous engine, which is destroyed. The defect is queried in
    // target-local coordinates.
    Engine = std::make_unique<TAreaCorrelator>(target, Image, Backup, 2);
    for (int32_t x = target.Left; x < target.Right; ++x)
      for (int32_t y = target.Top; y < target.Bottom; ++y)
        Engine->SetDefect(x, y, defect(x - target.Left, y - target.Top));
    // The areas are built only after every pixel's defect flag is set.
    Engine->BuildAreas();
    Engine->DropLongDefect(0.2);
    Engine->ComputeBlendWeights();
    return *Engine;
  }
};

// The centre is at (side − 1)/2 and the radius is side/2. For side 10 the centre is 4.5 and the
// radius 5: (0, 4) lies at 20.5 ≤ 25 and is inside, (0, 0) at 40.5 is not.
TDefect Disc(int32_t side) {
  return [side](int32_t x, int32_t y) {
    const double c = (side - 1) / 2.0, r = side / 2.0;
    return (x - c) * (x - c) + (y - c) * (y - c) <= r * r;
  };
}

// Smooth skin-like shading with a little grain, and a dark blot.
void FillSkin(TVxPixelBuffer &buffer, int32_t width, int32_t height, uint32_t seed) {
  buffer.SetFormatAndBounds(PixelFormat24, {0, 0, width, height});
  uint32_t state = seed;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t *p = buffer.PixelAddress(x, y);
      for (int32_t c = 0; c < 3; ++c) {
        state = state * 1664525u + 1013904223u;
        // Each channel starts at 110 + 35·c and rises by (3x + 2y)/8 across the image, plus grain
        // of 0..7 from the generator's top three bits.
        p[c] = static_cast<uint8_t>(110 + 35 * c + (x * 3 + y * 2) / 8 + (state >> 29));
      }
    }
  }
}

// Darkens a disc of the given radius by darker, stopping at 0 and skipping pixels outside the
// buffer.
void PaintSpot(TVxPixels &pixels, int32_t cx, int32_t cy, int32_t radius, int32_t darker) {
  for (int32_t y = cy - radius; y <= cy + radius; ++y)
    for (int32_t x = cx - radius; x <= cx + radius; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius &&
          pixels.GetBounds().Contains(x, y))
        for (int32_t c = 0; c < 3; ++c) {
          uint8_t *p = pixels.PixelAddress(x, y) + c;
          *p = static_cast<uint8_t>(std::max(0, *p - darker));
        }
}

// --- the search as its definition reads, one candidate at a time -----------

double LiteralContrast(const TAreaCorrelator &e, TVxPoint origin) {
  // For each channel, it takes the mean of Backup over the Interior places and over the Ring
  // places, with the target's top-left moved to origin, and adds up the absolute differences. A
  // place is skipped when its own pixel or its shifted pixel falls outside the image.
  double contrast = 0;
  for (int32_t c = 0; c < 3; ++c) {
    double means[2] = {0, 0};
    int32_t counts[2] = {0, 0};
    const TBorderArea8 *areas[2] = {&e.Interior, &e.Ring};
    for (int32_t a = 0; a < 2; ++a) {
      for (const TPlace8 &place : areas[a]->Places) {
        const int32_t lx = place[0].AbsX - e.Left, ly = place[0].AbsY - e.Top;
        if (!e.ImageBounds.Contains(place[0].AbsX, place[0].AbsY) ||
            !e.ImageBounds.Contains(origin.X + lx, origin.Y + ly))
          continue;
        means[a] += e.Backup.PixelAddress(origin.X + lx, origin.Y + ly)[c];
        ++counts[a];
      }
    }
    // When either area has no counted pixel in a channel, the whole result is 0, even if earlier
    // channels added to it.
    if (counts[0] == 0 || counts[1] == 0) return 0;
    contrast += std::fabs(means[0] / counts[0] - means[1] / counts[1]);
  }
  return contrast;
}

struct TLiteralResult {
  TBlemishSource Best;             // with the rule on blemished sources
  TBlemishSource BestByScoreOnly;  // without it
};

// Scans the image in row order for squares of side W. A square qualifies when it lies fully inside
// the image, its offset from the target is a multiple of Step on both axes, its distance is
// between NearTenths/10 and FarTenths/10 sides, and it does not meet Target. Each such square
// keeps its best of the 8 reflections. The strict > keeps the earliest reflection and the earliest
// square when scores tie.
TLiteralResult LiteralSearch(const TAreaCorrelator &e, const TBlemishSearch &search) {
  TLiteralResult result;
  if (e.Ring.Count == 0) return result;  // nothing to compare a source with
  const int32_t side = e.W;
  const double spot = LiteralContrast(e, {e.Left, e.Top});
  const TVxRect image = e.ImageBounds;
  for (int32_t y = image.Top; y + side <= image.Bottom; ++y) {
    for (int32_t x = image.Left; x + side <= image.Right; ++x) {
      const int32_t dx = x - e.Left, dy = y - e.Top;
      // In C++ a negative offset such as −6 % 3 is 0 and −5 % 3 is −2, so the test holds on both
      // sides of the target.
      if (dx % search.Step != 0 || dy % search.Step != 0) continue;
      const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
      // For example, side 12 with NearTenths 20 and FarTenths 30 admits distances from 24 to 36.
      if (distance * 10 < search.NearTenths * side || distance * 10 > search.FarTenths * side)
        continue;
      // The overlap is tested against the whole Target, even where it hangs over the image's edge.
      if (!IntersectRect(Bounds(x, y, side, side), e.Target).IsEmpty()) continue;
      int32_t best = 0;
      double value = -1;
      for (int32_t r = 0; r < 8; ++r) {
        TCorrelator correlator;
        for (const TPlace8 &place : e.Ring.Places) {
          const TPlace4 &own = place[0];
          // Ring places outside the image, as with the corner target, add nothing to the
          // correlation.
          if (!image.Contains(own.AbsX, own.AbsY)) continue;
          const TVxPoint uv = ReflectedPoint(r, own.AbsX - e.Left, own.AbsY - e.Top, side, side);
          const uint8_t *s = e.Backup.PixelAddress(x + uv.X, y + uv.Y);
          const uint8_t *t = e.Backup.PixelAddress(own.AbsX, own.AbsY);
          // All three channels go into one correlator, so a reflection is scored on the colours
          // together.
          for (int c = 0; c < 3; ++c) correlator.AddPair(s[c], t[c]);
        }
        if (correlator.Correlation() > value) {
          value = correlator.Correlation();
          best = r;
        }
      }
      const TBlemishSource candidate{true, {x, y}, best, value};
      if (!result.BestByScoreOnly.Found || value > result.BestByScoreOnly.Correlation)
        result.BestByScoreOnly = candidate;
      // A candidate is excluded only when its contrast exceeds max(CleanShare·spot, CleanFloor). A
      // contrast equal to that limit still counts.
      if (LiteralContrast(e, {x, y}) > std::max(search.CleanShare * spot, search.CleanFloor))
        continue;
      if (!result.Best.Found || value > result.Best.Correlation) result.Best = candidate;
    }
  }
  return result;
}

// The correlations are compared bit for bit with memcmp, so every code path must produce the very
// same double. The origin and reflection are compared only when both results are found.
void ExpectSame(const TBlemishSource &a, const TBlemishSource &b) {
  EXPECT_EQ(a.Found, b.Found);
  if (!a.Found || !b.Found) return;
  EXPECT_EQ(a.Origin.X, b.Origin.X);
  EXPECT_EQ(a.Origin.Y, b.Origin.Y);
  EXPECT_EQ(a.Reflection, b.Reflection);
  EXPECT_EQ(std::memcmp(&a.Correlation, &b.Correlation, sizeof(double)), 0)
      << a.Correlation << " vs " << b.Correlation;
}

struct TSearchCase {
  const char *Name;
  int32_t Width, Height;
  bool Skin;  // else noise
  TVxRect Target;
  TDefect Defect;
  TBlemishSearch Search;
  // A copy of the target's surroundings, with a darker blot, at this
  // offset from the target: the best correlation there holds a worse blemish.
  TVxPoint Decoy{0, 0};
  bool DecoyWins = false;  // whether it would win without the rule
};

TEST(BlemishSource, FindsWhatTheLiteralSearchFindsOnEveryCodePath) {
  const TSearchCase cases[] = {
      {"noise, disc in the middle", 90, 80, false, Bounds(40, 35, 10, 10), Disc(10), {}},
      {"noise, coarse ring", 90, 80, false, Bounds(40, 35, 10, 10), Disc(10), {.Step = 3}},
      {"skin, narrow ring",
       120,
       100,
       true,
       Bounds(50, 40, 12, 12),
       Disc(12),
       {.NearTenths = 20, .FarTenths = 30}},
      {"skin, target over the image's corner", 70, 60, true, Bounds(-3, -4, 12, 12), Disc(12), {}},
      {"noise, L-shaped defect: the reflections read different pixels",
       90,
       90,
       false,
       Bounds(40, 40, 11, 11),
       [](int32_t x, int32_t y) { return x < 4 || y > 7; },
       {}},
      // Three taps: the vector code pairs the last one with nothing.
      {"noise, a single defect pixel",
       90,
       90,
       false,
       Bounds(40, 40, 10, 10),
       [](int32_t x, int32_t y) { return x == 4 && y == 6; },
       {}},
      {"noise, a two-pixel stroke has no Interior",
       90,
       90,
       false,
       Bounds(40, 40, 10, 10),
       [](int32_t x, int32_t) { return x == 4 || x == 5; },
       {}},
      {"skin, a decoy with the target's border holds a darker blot",
       130,
       110,
       true,
       Bounds(55, 45, 12, 12),
       Disc(12),
       {},
       {24, -3},
       true},
      {"an image too small for any source", 20, 20, true, Bounds(4, 4, 12, 12), Disc(12), {}},
      {"no defect, no Ring",
       90,
       80,
       false,
       Bounds(40, 35, 10, 10),
       [](int32_t, int32_t) { return false; },
       {}},
  };
  for (const TSearchCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TScene scene;
    if (c.Skin)
      FillSkin(scene.Backup, c.Width, c.Height, 99);
    else
      FillNoise(scene.Backup, {0, 0, c.Width, c.Height}, 7);
    // The spot of radius 3 is painted at the target's centre, for example (45, 40) for Bounds(40,
    // 35, 10, 10).
    const int32_t side = c.Target.Width();
    const TVxPoint centre{c.Target.Left + side / 2, c.Target.Top + side / 2};
    PaintSpot(scene.Backup, centre.X, centre.Y, 3, 60);
    // The copy takes the target plus a one-pixel frame, spot included. Painting the spot again at
    // the decoy makes its blot 60 darker than the target's.
    if (c.Decoy.X != 0 || c.Decoy.Y != 0) {
      const TVxRect around = {c.Target.Left - 1, c.Target.Top - 1, c.Target.Right + 1,
                              c.Target.Bottom + 1};
      TVxPixelBuffer copy(PixelFormat24, around);
      copy.Assign(scene.Backup);
      scene.Backup.CopyRect(around.Left + c.Decoy.X, around.Top + c.Decoy.Y, copy, around);
      PaintSpot(scene.Backup, centre.X + c.Decoy.X, centre.Y + c.Decoy.Y, 3, 60);
    }
    // Start comes after all painting, so Image begins equal to the final Backup.
    scene.Start();
    const TAreaCorrelator &engine = scene.Prepare(c.Target, c.Defect);
    const TLiteralResult literal = LiteralSearch(engine, c.Search);
    // Without the rule the decoy wins, because its ring matches the target's. With the rule, Best
    // must fall elsewhere.
    if (c.DecoyWins) {
      // The decoy's ring is the target's own, so it correlates perfectly.
      ASSERT_TRUE(literal.BestByScoreOnly.Found);
      EXPECT_EQ(literal.BestByScoreOnly.Origin.X, c.Target.Left + c.Decoy.X);
      EXPECT_EQ(literal.BestByScoreOnly.Origin.Y, c.Target.Top + c.Decoy.Y);
      ASSERT_TRUE(literal.Best.Found);
      EXPECT_NE(literal.Best.Origin.X, literal.BestByScoreOnly.Origin.X);
    }
    for (TRetouchCode code : AvailableRetouchCodes()) {
      SCOPED_TRACE(CodeName(code));
      // Each code path must return exactly the literal result with the rule applied.
      ExpectSame(FindBlemishSourceWith(code, engine, c.Search), literal.Best);
    }
    EXPECT_DOUBLE_EQ(BlemishContrast(engine, {c.Target.Left, c.Target.Top}),
                     LiteralContrast(engine, {c.Target.Left, c.Target.Top}));
  }
}

// --- on real skin --------------------------------------------------------------

// Mean absolute difference per channel between a and b over the pixels where
// inside holds, a shifted by (sx, sy).
template <class TInside>
double MeanError(const TVxPixels &a, const TVxPixels &b, int32_t sx, int32_t sy, TInside inside) {
  // Averages |a − b| per channel over b's pixels where inside holds and a has the shifted pixel.
  // It returns 0 when no pixel qualifies.
  double sum = 0;
  int64_t count = 0;
  const TVxRect bounds = b.GetBounds();
  for (int32_t y = bounds.Top; y < bounds.Bottom; ++y)
    for (int32_t x = bounds.Left; x < bounds.Right; ++x) {
      if (!inside(x, y) || !a.GetBounds().Contains(x + sx, y + sy)) continue;
      for (int c = 0; c < 3; ++c)
        sum += std::abs(int(a.PixelAddress(x + sx, y + sy)[c]) - int(b.PixelAddress(x, y)[c]));
      count += 3;
    }
  return count ? sum / double(count) : 0.0;
}

// One click per spot on the whole portrait: the engine over the brush
// square, the source found, the patch with the per-channel colour fit, kept
// before the next click.
TEST(BlemishSource, PatchedSpotsOnTheCheeksMatchTheSkinAsWellAsTheSkinMatchesItself) {
  TVxImage photo;
  ASSERT_EQ(photo.LoadFromFile(testsupport::SamplePath("portrait.jpg")), TVxImageStatus::Ok);
  TVxPixelBuffer clean(PixelFormat24, {0, 0, photo.Width(), photo.Height()});
  ASSERT_EQ(photo.ReadPixels(clean), TVxImageStatus::Ok);
  // Both cheeks and the nose between them, from below the eyes to above the lips.
  const TVxRect cheek{176, 104, 272, 138};
  constexpr int32_t size = 14, radius = 4, naiveDistance = 80;
  // Far enough apart that no candidate square of one holds the other.
  const TVxPoint spots[] = {{192, 120}, {254, 120}};
  const auto inSpot = [&](int32_t x, int32_t y) {
    for (const TVxPoint &s : spots)
      if ((x - s.X) * (x - s.X) + (y - s.Y) * (y - s.Y) <= radius * radius) return true;
    return false;
  };
  // The square's top-left is 7 pixels above and left of the spot, so (192, 120) gives Bounds(185,
  // 113, 14, 14).
  const auto target = [](TVxPoint s) {
    return Bounds(s.X - (size + 1) / 2, s.Y - (size + 1) / 2, size, size);
  };

  // naive: two clicks, the source picked 80 px away towards the other
  // cheek, with the best reflection and the same fit.
  double errors[2] = {0, 0};
  // Pass 0 lets FindBlemishSource choose the source. Pass 1 takes a square 80 px toward the other
  // cheek and only picks the reflection.
  for (int naive = 0; naive < 2; ++naive) {
    TScene scene;
    scene.Backup.SetFormatAndBounds(PixelFormat24, clean.GetBounds());
    scene.Backup.Assign(clean);
    for (const TVxPoint &s : spots) PaintSpot(scene.Backup, s.X, s.Y, radius, 70);
    scene.Start();
    for (const TVxPoint &s : spots) {
      const TVxRect square = target(s);
      TAreaCorrelator &engine = scene.Prepare(square, Disc(size));
      TVxPoint origin{};
      int32_t reflection = 0;
      if (naive) {
        // The cheek box is centred at x = 224. The spot at 192 takes a source at 185 + 80 = 265,
        // and the spot at 254 takes one at 247 − 80 = 167.
        const int32_t towards = s.X < (cheek.Left + cheek.Right) / 2 ? 1 : -1;
        origin = {square.Left + towards * naiveDistance, square.Top};
        reflection = engine.BestReflection(Bounds(origin.X, origin.Y, size, size));
      } else {
        const TBlemishSource source = FindBlemishSource(engine);
        ASSERT_TRUE(source.Found);
        origin = source.Origin;
        reflection = source.Reflection;
      }
      engine.Patch(origin, reflection, true, 2, 2);
      // The next click's engine reads Backup, so it sees the first spot already patched.
      scene.Backup.Assign(scene.Image);  // the click's step is kept
    }
    // The error is measured only over the two painted discs, against the clean photo.
    errors[naive] = MeanError(scene.Image, clean, 0, 0, inSpot);
    // Nothing outside the brush squares changes, let alone beyond the ring.
    for (int32_t y = 0; y < clean.Height; ++y)
      for (int32_t x = 0; x < clean.Width; ++x) {
        // A pixel counts as patched if it is in a disc or in either brush square. Every other
        // pixel must equal the clean photo.
        bool patched = inSpot(x, y);
        for (const TVxPoint &s : spots) patched = patched || target(s).Contains(x, y);
        if (patched) continue;
        ASSERT_EQ(std::memcmp(scene.Image.PixelAddress(x, y), clean.PixelAddress(x, y), 3), 0)
            << x << "," << y;
      }
  }
  TVxPixelBuffer crop(PixelFormat24, cheek);
  crop.Assign(clean);
  // The texture baseline is the cheek compared with itself shifted 15 px to the right.
  const double texture = MeanError(crop, crop, 15, 0, [](int32_t, int32_t) { return true; });
  std::cout << "cheeks: texture (shifted 15 px) " << texture << ", one click " << errors[0]
            << ", two clicks from 80 px away " << errors[1] << " (mean |error| per channel)\n";
  // Only the one-click error is bounded. The fixed-offset figure is printed for comparison.
  EXPECT_LE(errors[0], 1.5 * texture);
}

}  // namespace
