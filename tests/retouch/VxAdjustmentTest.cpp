/*
 * Checks the adjustment engines against slow literal versions. Brightness and contrast tables are
 * compared with exact 128-bit line arithmetic, and the channel means with a float sum in the same
 * order. The per-channel lookup pass and the saturation pass are compared with plain loops on each
 * instruction set the machine runs, and the reduction percent with worked cases. Gamma tables and
 * reduction are checked only against worked values. The literal helpers compute every expected
 * byte on their own, and each test compares the engine's output with them whole or byte by byte.
 */
#include "retouch/VxAdjustment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/VxTypes.h"
#include "imaging/VxPixels.h"
#include "retouch/RetouchTestImages.h"

namespace {

// Every instruction set of these engines that this machine runs.
std::vector<TRetouchCode> LightingCodes() {
  // The portable code is always listed. AVX-512 is added only when RetouchCodeAvailable reports
  // it, so a machine without it tests the portable path alone.
  std::vector<TRetouchCode> codes{TRetouchCode::Portable};
  if (RetouchCodeAvailable(TRetouchCode::Avx512)) codes.push_back(TRetouchCode::Avx512);
  return codes;
}

const char *LightingCodeName(TRetouchCode code) {
  return code == TRetouchCode::Avx512 ? "AVX-512" : "portable";
}

// --- literal definitions, slow and plain ------------------------------------

// The lines of the definition in exact arithmetic: every coordinate scaled
// by S = 50 × 1000 × 2^32 is an integer (strengths are whole, d = 255a/50,
// means are floats with at most 32 bits after the point), so each entry is
// the exact value rounded halves to even.
__extension__ typedef __int128 TWide;
constexpr TWide Two32 = TWide{1} << 32;
constexpr TWide S = TWide{50} * 1000 * Two32;

// Rounds num/den to a byte, with halves going to even and the result clamped to 0..255. The signs
// are first normalised so den is positive. Example: 5/2 gives q = 2 with twice == den and q even,
// so 2. 7/2 gives q = 3, which is odd, so 4.
uint8_t RoundExact(TWide num, TWide den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num <= 0) return 0;
  // Clamping before the division keeps q at 254 or below, so the increment at most reaches 255 and
  // the cast cannot wrap.
  if (num >= 255 * den) return 255;
  TWide q = num / den;
  const TWide twice = 2 * (num - q * den);
  if (twice > den || (twice == den && q % 2 == 1)) ++q;
  return static_cast<uint8_t>(q);
}

// Builds the table of the line through (px, py) and (qx, qy), all scaled by S, evaluated at i·S.
// It computes y = py + (i·S − px)(qy − py)/(qx − px) over the common denominator (qx − px)·S, so
// one exact division per entry gives the byte.
TVxLut LiteralLine(TWide px, TWide py, TWide qx, TWide qy) {
  // When the two x values lie within 1/1000 of a level, qx is moved to exactly 1/1000 past px. The
  // line becomes a near-vertical step, and the denominator cannot be zero. Contrast +50 gives px
  // == qx == mean, so the mean 100.3 sends 100 to 0 and 101 to 255.
  if ((px > qx ? px - qx : qx - px) * 1000 <= S) qx = px + S / 1000;
  TVxLut table{};
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] =
        RoundExact(py * (qx - px) + (i * S - px) * (qy - py), (qx - px) * S);
  return table;
}

TVxLut LiteralBrightness(int32_t a) {
  const TWide d = TWide{255} * a * 1000 * Two32;  // d × S
  // The line through (−d, 0) and (255 − d, 255) is y = x + d. For a = 5, d = 25.5: 0 gives 25.5,
  // rounded to even 26; 1 gives 26.5, which is 26; 2 gives 27.5, which is 28.
  return LiteralLine(-d, 0, 255 * S - d, 255 * S);
}

// low and high are a·m/50 and a·(255 − m)/50 in levels, scaled by S, with m already scaled by
// 2^32. A positive a stretches the line so that low maps to 0 and 255 − high to 255. A negative a
// lifts 0 to −low and lowers 255 to 255 + high. At −50 both ends meet at the mean, and at −25 with
// mean 128, 0 maps to 64.
TVxLut LiteralContrast(int32_t a, float mean) {
  const auto m = static_cast<TWide>(static_cast<double>(mean) * 4294967296.0);  // exact
  const TWide low = a * m * 1000;                                               // d·m/255, scaled
  const TWide high = a * (255 * Two32 - m) * 1000;  // d·(255 - m)/255, scaled
  if (a < 0) return LiteralLine(0, -low, 255 * S, 255 * S + high);
  return LiteralLine(low, 0, 255 * S - high, 255 * S);
}

// Sums in float, row by row, adding each channel's byte one at a time. ChannelMeans must add in
// exactly this order for the EXPECT_EQ in FloatSumsInTheirOrder to hold. The scale is (1/W)/H in
// double, and each product is rounded to float.
TVxChannelMeans LiteralMeans(const TVxPixels &pixels) {
  float sums[3] = {0, 0, 0};
  for (int32_t y = pixels.Top; y < pixels.Top + pixels.Height; ++y)
    for (int32_t x = pixels.Left; x < pixels.Left + pixels.Width; ++x)
      for (int c = 0; c < 3; ++c) sums[c] = sums[c] + pixels.PixelAddress(x, y)[c];
  const double scale = (1.0 / pixels.Width) / pixels.Height;
  return {static_cast<float>(sums[0] * scale), static_cast<float>(sums[1] * scale),
          static_cast<float>(sums[2] * scale)};
}

// Ranks by three comparisons, the lower-numbered channel winning ties.
void LiteralSaturate(uint8_t *p, const int32_t strength[3]) {
  // Each channel counts the comparisons it wins. With >= on ordered pairs, a tie goes to the lower
  // index, so the counts are always a permutation of 0, 1, 2. For {180, 180, 60} the wins are {2,
  // 1, 0}: blue is the maximum, green the middle, red the minimum.
  int wins[3] = {0, 0, 0};
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto &pair : pairs) ++wins[p[pair[0]] >= p[pair[1]] ? pair[0] : pair[1]];
  int maxC = 0, midC = 0, minC = 0;
  for (int c = 0; c < 3; ++c) {
    if (wins[c] == 2) maxC = c;
    if (wins[c] == 1) midC = c;
    if (wins[c] == 0) minC = c;
  }
  const double vmax = p[maxC], vmid = p[midC], vmin = p[minC];
  // Only the strength of the largest channel is used.
  const int e = strength[maxC];
  if (vmax == vmin || e == 0) return;
  // f is (max − min)/max. A negative e shrinks f toward 0, so at −50 n = vmax and the pixel turns
  // grey. A positive e moves f toward 1, so at +50 n = 0. For {50, 100, 200} with red +50: f =
  // 0.75, f2 = 1, n = 0.
  const double f = (vmax - vmin) / vmax;
  double f2 = f;
  if (e < 0) f2 = f + f * e / 50;
  if (e > 0) f2 = f + e * (1 - f) / 50;
  const double n = (1 - f2) * vmax;
  p[minC] = ClampToByte(n);
  // The middle channel keeps its ratio (vmax − mid)/(vmax − min). In the worked case this is (0 −
  // 50)·100/150 + 100 = 66.7, which becomes 67.
  p[midC] = ClampToByte((n - vmin) * (vmax - vmid) / (vmax - vmin) + vmid);
}

// Noise with greys and ties mixed in: every fourth pixel has two equal
// channels, every ninth is grey.
void FillWithTies(TVxPixelBuffer &buffer, const TVxRect &bounds, uint32_t seed) {
  // n counts pixels across all rows. When n % 4 == 1, channel (n+1)%3 is copied into channel n%3,
  // so the tied pair rotates. When n % 9 == 2, the chained assignment spreads p[2] to all three
  // channels.
  FillNoise(buffer, bounds, seed);
  int32_t n = 0;
  for (int32_t y = bounds.Top; y < bounds.Bottom; ++y)
    for (int32_t x = bounds.Left; x < bounds.Right; ++x, ++n) {
      uint8_t *p = buffer.PixelAddress(x, y);
      if (n % 4 == 1) p[n % 3] = p[(n + 1) % 3];
      if (n % 9 == 2) p[0] = p[1] = p[2];
    }
}

// Takes Width·3 bytes from each row and skips any stride padding, so buffers with different
// strides compare by content alone.
std::vector<uint8_t> Bytes(const TVxPixels &pixels) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    const uint8_t *row = pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride;
    bytes.insert(bytes.end(), row, row + pixels.Width * 3);
  }
  return bytes;
}

// --- tables ------------------------------------------------------------------

TEST(AdjustmentTables, WorkedExamplesOfEveryKind) {
  enum TKind { Brightness, Contrast, Gamma };
  const struct {
    const char *Case;
    TKind Kind;
    int32_t Strength;
    double Mean;
    std::vector<std::pair<int, int>> Entries;  // value -> byte
  } cases[] = {
      {"brightness +5 rounds halves to even",
       Brightness,
       5,
       0,
       {{0, 26}, {1, 26}, {2, 28}, {3, 28}}},
      {"brightness +10 adds 51 up to 255",
       Brightness,
       10,
       0,
       {{0, 51}, {100, 151}, {204, 255}, {250, 255}}},
      {"brightness -5", Brightness, -5, 0, {{0, 0}, {25, 0}, {26, 0}, {27, 2}, {28, 2}}},
      {"brightness +50 is white", Brightness, 50, 0, {{0, 255}, {128, 255}, {255, 255}}},
      {"brightness -50 is black", Brightness, -50, 0, {{0, 0}, {128, 0}, {255, 0}}},
      {"contrast -50 is the mean", Contrast, -50, 128, {{0, 128}, {77, 128}, {255, 128}}},
      {"contrast -50 rounds the mean", Contrast, -50, 100.3, {{0, 100}, {200, 100}, {255, 100}}},
      {"contrast +50 thresholds at the mean",
       Contrast,
       50,
       100.3,
       {{0, 0}, {100, 0}, {101, 255}, {255, 255}}},
      {"contrast +25 about 128", Contrast, 25, 128, {{100, 72}, {150, 172}, {128, 128}}},
      {"contrast -25 about 128", Contrast, -25, 128, {{99, 114}, {100, 114}, {101, 114}, {0, 64}}},
      {"gamma +50", Gamma, 50, 0, {{64, 168}, {128, 207}, {192, 234}, {0, 0}, {255, 255}}},
      {"gamma -50", Gamma, -50, 0, {{64, 3}, {128, 26}, {192, 99}, {0, 0}, {255, 255}}},
  };
  for (const auto &c : cases) {
    // Gamma has no literal version here, so its only check is these worked entries.
    const TVxLut table = c.Kind == Brightness ? BrightnessTable(c.Strength)
                         : c.Kind == Contrast ? ContrastTable(c.Strength, c.Mean)
                                              : GammaTable(c.Strength);
    for (const auto &[value, byte] : c.Entries)
      EXPECT_EQ(table[static_cast<size_t>(value)], byte) << c.Case << " at " << value;
  }
}

TEST(AdjustmentTables, StrengthZeroChangesNothing) {
  TVxLut identity{};
  for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  EXPECT_EQ(BrightnessTable(0), identity);
  EXPECT_EQ(GammaTable(0), identity);
  // The mean must not matter at strength zero, fractional means included.
  for (double mean : {0.0, 37.25, 128.0, 254.5})
    EXPECT_EQ(ContrastTable(0, mean), identity) << mean;
}

// Every strength against the lines of the definition, exactly.
TEST(AdjustmentTables, EveryStrengthMatchesTheDefinition) {
  // The means include both ends of the range and fractions. 100.3 is taken as the float nearest to
  // it, and both sides see that same float.
  const float means[] = {0.0f,   1.0f,   37.25f,  100.3f, 127.5f,
                         128.0f, 133.7f, 200.75f, 254.0f, 255.0f};
  for (int32_t a = -50; a <= 50; ++a) {
    ASSERT_EQ(BrightnessTable(a), LiteralBrightness(a)) << "brightness " << a;
    for (float m : means)
      ASSERT_EQ(ContrastTable(a, m), LiteralContrast(a, m)) << "contrast " << a << " mean " << m;
  }
}

// --- means -------------------------------------------------------------------

TEST(AdjustmentMeans, FloatSumsInTheirOrder) {
  // The buffers are a single pixel, a small odd shape and 1200 × 900 at an offset. In the large
  // one the float sums pass 2^24 and start rounding, so equality needs the same order of
  // additions.
  const TVxRect shapes[] = {{0, 0, 1, 1}, {0, 0, 37, 11}, {5, 3, 1205, 903}};
  for (const TVxRect &bounds : shapes) {
    TVxPixelBuffer pixels;
    FillNoise(pixels, bounds, 7);
    const TVxChannelMeans got = ChannelMeans(pixels);
    const TVxChannelMeans want = LiteralMeans(pixels);
    EXPECT_EQ(got.Blue, want.Blue) << bounds.Width();
    EXPECT_EQ(got.Green, want.Green) << bounds.Width();
    EXPECT_EQ(got.Red, want.Red) << bounds.Width();
  }
  // A flat image of 77 must give exactly 77 per channel.
  TVxPixelBuffer grey(PixelFormat24, {0, 0, 3, 2});
  for (int32_t y = 0; y < 2; ++y) std::fill_n(grey.PixelAddress(0, y), 9, uint8_t{77});
  const TVxChannelMeans flat = ChannelMeans(grey);
  EXPECT_EQ(flat.Blue, 77.0f);
  EXPECT_EQ(flat.Red, 77.0f);
}

// --- lookups -----------------------------------------------------------------

TEST(AdjustmentLuts, EverySetLooksUpEachChannelInItsOwnTable) {
  // Three unlike tables, so any swap of channels changes the output.
  TVxLut blue{}, green{}, red{};
  for (int i = 0; i < 256; ++i) {
    blue[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    green[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    red[static_cast<size_t>(i)] = static_cast<uint8_t>((i * i) >> 8);
  }
  // Widths whose rows end at every phase of the 64-byte steps, and a band split.
  const int32_t widths[] = {1, 21, 22, 43, 64, 67, 1000};
  for (TRetouchCode code : LightingCodes())
    for (int32_t width : widths) {
      // Left and Top are not zero, so the engines must address by the bounds. Width 1000 gets 400
      // rows.
      const TVxRect bounds{2, 1, 2 + width, width == 1000 ? 400 : 7};
      TVxPixelBuffer source, target(PixelFormat24, bounds);
      FillNoise(source, bounds, static_cast<uint32_t>(width));
      ApplyLutsWith(code, source, target, blue, green, red);
      for (int32_t y = bounds.Top; y < bounds.Bottom; ++y)
        for (int32_t x = bounds.Left; x < bounds.Right; ++x) {
          const uint8_t *s = source.PixelAddress(x, y);
          const uint8_t *t = target.PixelAddress(x, y);
          ASSERT_TRUE(t[0] == blue[s[0]] && t[1] == green[s[1]] && t[2] == red[s[2]])
              << LightingCodeName(code) << " width " << width << " at " << x << ", " << y;
        }
      // In place gives the same.
      ApplyLutsWith(code, source, source, blue, green, red);
      // The in-place pass on source must produce the same bytes the separate target received.
      ASSERT_EQ(Bytes(source), Bytes(target)) << LightingCodeName(code) << " in place";
    }
}

TEST(AdjustmentLuts, SurfacesOfOtherShapesAreLeftAlone) {
  TVxPixelBuffer source, target;
  // The source is 8 × 8 and the target 8 × 7. The all-zero tables would blank any pixel they
  // reached, so unchanged bytes show that nothing was written.
  FillNoise(source, {0, 0, 8, 8}, 1);
  FillNoise(target, {0, 0, 8, 7}, 2);
  const std::vector<uint8_t> before = Bytes(target);
  const TVxLut zero{};
  ApplyLuts(source, target, zero, zero, zero);
  EXPECT_EQ(Bytes(target), before);
}

// --- saturation --------------------------------------------------------------

TEST(AdjustmentSaturation, WorkedExamples) {
  const struct {
    const char *Case;
    uint8_t Pixel[3];  // blue, green, red
    TVxStrengths Strengths;
    uint8_t Expected[3];
  } cases[] = {
      {"red -50 greys at the maximum", {50, 100, 200}, {.Red = -50}, {200, 200, 200}},
      {"red +50 drops the minimum to 0", {50, 100, 200}, {.Red = 50}, {0, 67, 200}},
      {"only the largest channel's strength counts", {200, 100, 50}, {.Red = 50}, {200, 100, 50}},
      {"blue's strength for a blue pixel", {200, 100, 50}, {.Blue = 50}, {200, 67, 0}},
      {"grey stays grey", {90, 90, 90}, {-50, 50, 25}, {90, 90, 90}},
      {"equal largest: blue ranks first", {180, 180, 60}, {.Green = 50}, {180, 180, 60}},
      {"equal largest, blue's strength", {180, 180, 60}, {.Blue = -50}, {180, 180, 180}},
  };
  for (TRetouchCode code : LightingCodes())
    for (const auto &c : cases) {
      // A single pixel saturated in place. The byte order is blue, green, red, as in Pixel.
      TVxPixelBuffer pixels(PixelFormat24, {0, 0, 1, 1});
      std::copy_n(c.Pixel, 3, pixels.Bits);
      SaturatePixelsWith(code, pixels, pixels, c.Strengths);
      EXPECT_EQ(std::vector<uint8_t>(pixels.Bits, pixels.Bits + 3),
                std::vector<uint8_t>(c.Expected, c.Expected + 3))
          << LightingCodeName(code) << ": " << c.Case;
    }
}

// Every set against the literal pass, for strengths of every sign in every
// channel, on rows with tails and on an image large enough for two bands.
TEST(AdjustmentSaturation, EverySetMatchesTheLiteralPassBitForBit) {
  const TVxStrengths strengths[] = {{50, 0, 0},   {-50, 0, 0},  {0, 37, 0},   {0, 0, -13},
                                    {25, -25, 5}, {-1, 1, 50},  {50, 50, 50}, {-50, -50, -50},
                                    {7, -33, 49}, {-49, 11, -3}};
  // 13 × 5 gives rows with tails, and 397 × 409 at (3, 2) gives the two bands.
  const TVxRect shapes[] = {{0, 0, 13, 5}, {3, 2, 400, 411}};
  for (const TVxRect &bounds : shapes) {
    TVxPixelBuffer source;
    FillWithTies(source, bounds, static_cast<uint32_t>(bounds.Width()));
    for (const TVxStrengths &s : strengths) {
      // want starts as a copy of source and is then saturated in place, pixel by pixel.
      TVxPixelBuffer want(PixelFormat24, bounds);
      want.Assign(source);
      // Reordered to byte order, because LiteralSaturate indexes strengths by channel.
      const int32_t byChannel[3] = {s.Blue, s.Green, s.Red};
      for (int32_t y = bounds.Top; y < bounds.Bottom; ++y)
        for (int32_t x = bounds.Left; x < bounds.Right; ++x)
          LiteralSaturate(want.PixelAddress(x, y), byChannel);
      for (TRetouchCode code : LightingCodes()) {
        TVxPixelBuffer got(PixelFormat24, bounds);
        int32_t lastReport = 0;
        // The callback receives the number of rows done, and its last report must be the full
        // height.
        SaturatePixelsWith(code, source, got, s, [&](int32_t rows) { lastReport = rows; });
        ASSERT_EQ(Bytes(got), Bytes(want))
            << LightingCodeName(code) << " strengths " << s.Red << "/" << s.Green << "/" << s.Blue
            << " width " << bounds.Width();
        EXPECT_EQ(lastReport, bounds.Height());
      }
    }
  }
}

// --- reduction ---------------------------------------------------------------

TEST(AdjustmentReduction, PercentAndReducedSides) {
  const struct {
    int32_t Width, Height, Percent, NewWidth, NewHeight;
  } cases[] = {
      {1024, 1024, 100, 1024, 1024},
      {1025, 1025, 100, 1025, 1025},  // 100.1 before rounding
      {1030, 1030, 101, 1020, 1020},
      {2000, 1500, 169, 1183, 888},
      {512, 512, 50, 1024, 1024},
      // Past 46,341 square the pixel count needs more than 32 bits.
      {50000, 50000, 4883, 1024, 1024},
      {32767, 32767, 3200, 1024, 1024},
  };
  // These cases fit a percent of 100·√(W·H)/1024, rounded. For 2000 × 1500 that is 169.15, so 169.
  // Then 2000·100/169 = 1183.4 gives 1183, and 1500·100/169 = 887.6 gives 888.
  for (const auto &c : cases) {
    const int32_t percent = ReductionPercent(c.Width, c.Height);
    EXPECT_EQ(percent, c.Percent) << c.Width << " x " << c.Height;
    // The new sides are checked only when the percent exceeds 100.
    if (percent <= 100) continue;
    EXPECT_EQ(ReducedSide(c.Width, percent), c.NewWidth) << c.Width << " x " << c.Height;
    EXPECT_EQ(ReducedSide(c.Height, percent), c.NewHeight) << c.Width << " x " << c.Height;
  }
}

}  // namespace
