#pragma once
// Quarter turns and mirror images of 24-bit pixels: the display bitmap's
// RotateLeft, RotateRight and FlipHorizontal, and their undo.

#include "imaging/VxPixels.h"
#include "imaging/VxVectorCode.h"

// Writes old turned by a quarter into fresh, which is old's height wide and
// old's width high: left (counter-clockwise) puts old (x, y) at
// (y, W - 1 - x), right at (H - 1 - y, x). Both are 24-bit.
void QuarterTurn(TVxPixels &fresh, const TVxPixels &old, bool left);

// The same with the given instruction set (the portable one when the
// machine lacks it); every set gives the same bytes.
void QuarterTurnWith(TVectorCode code, TVxPixels &fresh, const TVxPixels &old, bool left);

// Mirrors each row of pixels (24-bit) in place: (x, y) goes to (W - 1 - x, y).
void MirrorRows(TVxPixels &pixels);

// The same with the given instruction set.
void MirrorRowsWith(TVectorCode code, TVxPixels &pixels);
