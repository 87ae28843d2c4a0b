#include <gtest/gtest.h>

#include <vector>

#include "imaging/VxPixelTurns.h"
#include "support/TestSupport.h"

using testsupport::PatternAt;

namespace {

// A surface over a vector whose rows carry Margin bytes more than the
// pixels need, filled with a mark that no pixel of the pattern has there.
constexpr int32_t Margin = 13;
constexpr uint8_t Mark = 0xA5;

struct TSurface {
  TSurface(int32_t width, int32_t height)
      : Memory(size_t(width * 3 + Margin) * size_t(height) + Margin, Mark),
        Pixels({0, 0, width, height}, Memory.data(), PixelFormat24, width * 3 + Margin) {}
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t *p = Pixels.PixelAddress(x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  void FillPattern() {
    for (int32_t y = 0; y < Pixels.Height; ++y)
      for (int32_t x = 0; x < Pixels.Width; ++x) {
        uint8_t *p = Pixels.PixelAddress(x, y);
        const uint32_t c = PatternAt(x, y);
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
      }
  }
  bool MarginsKept() const {
    for (int32_t y = 0; y < Pixels.Height; ++y)
      for (int32_t i = Pixels.Width * 3; i < Pixels.Stride; ++i)
        if (Pixels.Bits[size_t(y) * size_t(Pixels.Stride) + size_t(i)] != Mark) return false;
    return Memory.back() == Mark;
  }
  std::vector<uint8_t> Memory;
  TVxForeignPixels Pixels;
};

// Every instruction set puts every pixel where the plain definition does,
// and writes nothing beside the rows: sizes below one block, ragged blocks
// on both sides, whole blocks only, strips longer than one, and images large
// enough to be turned in two bands at once.
TEST(PixelTurns, EveryQuarterTurnMatchesThePlainDefinition) {
  const TVxPoint sizes[] = {{1, 1},   {2, 9},   {9, 2},      {8, 8},     {16, 8},
                            {8, 40},  {17, 9},  {9, 17},     {35, 67},   {67, 35},
                            {64, 64}, {129, 3}, {1031, 137}, {137, 1031}};
  for (const TVectorCode code : {TVectorCode::Portable, TVectorCode::Avx2}) {
    if (!VectorCodeAvailable(code)) continue;
    for (const TVxPoint size : sizes)
      for (const bool left : {true, false}) {
        const int32_t w = size.X, h = size.Y;
        TSurface old(w, h), fresh(h, w);
        old.FillPattern();
        QuarterTurnWith(code, fresh.Pixels, old.Pixels, left);
        bool same = true;
        for (int32_t y = 0; y < w && same; ++y)
          for (int32_t x = 0; x < h && same; ++x)
            same = fresh.At(x, y) == (left ? PatternAt(w - 1 - y, x) : PatternAt(y, h - 1 - x));
        EXPECT_TRUE(same) << int(code) << " " << w << "x" << h << (left ? " left" : " right");
        EXPECT_TRUE(fresh.MarginsKept()) << int(code) << " " << w << "x" << h;
      }
  }
}

// Mirrors swap runs of pixels from both ends while two fit, the middle one
// at a time: widths around one and two runs, odd and even; the wider ones in
// two bands of rows.
TEST(PixelTurns, EveryMirrorMatchesThePlainDefinition) {
  for (const TVectorCode code : {TVectorCode::Portable, TVectorCode::Avx2}) {
    if (!VectorCodeAvailable(code)) continue;
    for (const int32_t w : {1, 2, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 97, 130}) {
      // Tall enough for the rows to go in two bands.
      const int32_t h = 1100;
      TSurface surface(w, h);
      surface.FillPattern();
      MirrorRowsWith(code, surface.Pixels);
      bool same = true;
      for (int32_t y = 0; y < h && same; ++y)
        for (int32_t x = 0; x < w && same; ++x) same = surface.At(x, y) == PatternAt(w - 1 - x, y);
      EXPECT_TRUE(same) << int(code) << " width " << w;
      EXPECT_TRUE(surface.MarginsKept()) << int(code) << " width " << w;
    }
  }
}

}  // namespace
