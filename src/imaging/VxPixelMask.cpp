/*
 * Keeps the mask's single heap block of Width x Height bytes in step with Left and Top. SetBounds
 * replaces the block with zeros, Include enlarges it around the existing content, and MaxWith
 * calls Include before merging, so its writes always land inside. Clear releases the block, and
 * the destructor runs it.
 */
#include "imaging/VxPixelMask.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void TVxPixelMask::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The old content is dropped here, unlike in Include.
  delete[] Data;
  Data = nullptr;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (size != 0) Data = new uint8_t[size]();
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

uint8_t *TVxPixelMask::ByteAt(int32_t x, int32_t y) const {
  if (Data == nullptr || !GetBounds().Contains(x, y)) return nullptr;
  return Data + static_cast<ptrdiff_t>(y - Top) * Width + (x - Left);
}

void TVxPixelMask::Include(const TVxRect &rect) {
  const TVxRect bounds = GetBounds();
  const TVxRect target = bounds.IsEmpty() ? rect : UnionRect(bounds, rect);
  // Returns without touching Data when nothing grows, or when both the bounds and rect are empty.
  if (target == bounds || target.IsEmpty()) return;

  const size_t size = static_cast<size_t>(target.Width()) * static_cast<size_t>(target.Height());
  auto *fresh = new uint8_t[size]();
  if (Data != nullptr) {
    for (int32_t y = 0; y < Height; ++y) {
      // Each old row lands at its offset inside the union: with old Left 10 and target Left 4, it
      // starts 6 bytes in.
      uint8_t *dst = fresh + static_cast<ptrdiff_t>(Top - target.Top + y) * target.Width() +
                     (Left - target.Left);
      std::memcpy(dst, Data + static_cast<ptrdiff_t>(y) * Width, static_cast<size_t>(Width));
    }
  }
  delete[] Data;
  Data = fresh;
  Left = target.Left;
  Top = target.Top;
  Width = target.Width();
  Height = target.Height();
}

void TVxPixelMask::MaxWith(const TVxPixelMask &other, const TVxRect &clip) {
  if (other.Data == nullptr) return;
  const TVxRect area = IntersectRect(other.GetBounds(), clip);
  if (area.IsEmpty()) return;
  Include(area);
  // After Include, area lies inside both masks, so neither ByteAt call returns null here.
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    const uint8_t *src = other.ByteAt(area.Left, y);
    uint8_t *dst = ByteAt(area.Left, y);
    for (int32_t x = 0; x < area.Width(); ++x) dst[x] = std::max(dst[x], src[x]);
  }
}

void TVxPixelMask::Clear() {
  delete[] Data;
  Data = nullptr;
  Left = Top = Width = Height = 0;
}
