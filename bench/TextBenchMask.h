#pragma once
// A stand-in for two lines of text rasterised at 32 points: 420 x 74
// coverage bytes, mostly empty, with solid strokes and their antialiased
// edges, as glyphs leave them.

#include <cstdint>
#include <vector>

constexpr int32_t TextCoverageWidth = 420;
constexpr int32_t TextCoverageHeight = 74;

inline const std::vector<uint8_t> &TextCoverage() {
  static const std::vector<uint8_t> mask = [] {
    std::vector<uint8_t> m(static_cast<size_t>(TextCoverageWidth * TextCoverageHeight), 0);
    for (int32_t y = 0; y < TextCoverageHeight; ++y)
      for (int32_t x = 0; x < TextCoverageWidth; ++x) {
        // Vertical strokes 4 wide every 13 columns, a bar every 37 rows.
        const int32_t column = x % 13, row = y % 37;
        uint8_t v = 0;
        if (row > 4 && row < 33) {
          if (column >= 3 && column < 7) v = 255;
          if (column == 2 || column == 7) v = 96;
        }
        if (row >= 18 && row < 21 && x % 26 < 13) v = 255;
        m[static_cast<size_t>(y * TextCoverageWidth + x)] = v;
      }
    return m;
  }();
  return mask;
}
