#pragma once
// Lettering over a photo: the text, rasterised once at the font's size into
// a coverage mask (white letters on black, coverage in the first byte), is
// stretched without smoothing to the rectangle the user drags and blended
// into the image there, in a chosen colour or per pixel in the inverse of
// what lies below. Mirroring is a matter of which mask pixel a pixel of the
// rectangle reads, so a mirrored rectangle holds exactly the mirror image
// of the plain one.

#include <cstdint>

#include "base/VxTypes.h"
#include "imaging/VxPixelMask.h"
#include "imaging/VxPixels.h"

// How the letters take their colour.
enum TVxTextColourMode : int32_t {
  TextColourSelected = 0,  // the chosen colour
  TextColourInverted = 1,  // each channel c of the pixel below becomes 255 − c
};

struct TVxTextPaint {
  // Where the stretched mask lies, image coordinates; may reach beyond the
  // image, whose part alone is drawn.
  TVxRect Rect;
  bool MirrorX = false;
  bool MirrorY = false;
  int32_t ColourMode = TextColourSelected;
  // 0x00RRGGBB.
  uint32_t Colour = 0;
  // Inverse pushed to the ends: 255 below 128, 0 from 128 up.
  bool MaxInverse = false;
};

// The source's sample for destination index i of n when a side of length
// size is stretched to n: the source pixel under the destination pixel's
// centre.
inline int32_t StretchSource(int32_t i, int32_t n, int32_t size) {
  return static_cast<int32_t>((2 * static_cast<int64_t>(i) + 1) * size / (2 * int64_t{n}));
}

// mask := source (width × height coverage bytes, stride apart) stretched to
// width × height of the mask's new size, nearest sample, origin (0, 0). An
// empty source or size leaves the mask empty.
void StretchCoverage(const uint8_t *source, int32_t sourceWidth, int32_t sourceHeight,
                     int32_t sourceStride, int32_t width, int32_t height, TVxPixelMask &mask);

// Blends the colour through mask (its size is paint.Rect's) into the part of
// paint.Rect inside image (24-bit), every pixel as BlendColour does.
void BlendTextMask(TVxPixels &image, const TVxPixelMask &mask, const TVxTextPaint &paint);

// A colour value with red in the low byte (as settings and scripts keep the
// text colour) as 0x00RRGGBB, and back: the same swap of the outer bytes.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
