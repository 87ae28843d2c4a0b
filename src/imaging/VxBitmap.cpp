/*
 * Paints 24-bit images by nearest pixel and implements the display bitmap's operations.
 * StretchDraw gets a source column for each destination column and a source row for each
 * destination row from StretchMap. It then fills each row with one straight copy when the run is
 * 1:1, by picking pixels otherwise, or by repeating the previous output row when the source row
 * repeats. TVxLTBitmap keeps its block and geometry in Handle and a pixel view over that block in
 * FPixels: Adopt sets both and Discard clears both. Crop, SetCanvasSize, the rotations and
 * Resample build into a temporary bitmap and swap it in only on success.
 */
#include "imaging/VxBitmap.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <vector>

#include "imaging/VxPixelTurns.h"
#include "imaging/VxResamplers.h"
#include "platform/PageAllocator.h"

namespace {

// Loads and stores are relaxed: the flag orders no other memory and only carries its own value.
std::atomic<bool> DraftSwitch{false};

// Copies srcRect of src so that its top-left lands at (dstX, dstY) of dst,
// clipped to both; the formats must match.
void CopyArea(const TVxPixels &dst, int32_t dstX, int32_t dstY, const TVxPixels &src,
              const TVxRect &srcRect) {
  // With srcRect.Left 10 and dstX 0, dx is -10, so source column 10 appears at destination column
  // 0.
  const int32_t dx = dstX - srcRect.Left, dy = dstY - srcRect.Top;
  // src seen at the destination's coordinates.
  const TVxForeignPixels moved(src.GetBounds().Offset(dx, dy), src.Bits, src.Format, src.Stride);
  const TVxRect area =
      IntersectRect(IntersectRect(srcRect, src.GetBounds()).Offset(dx, dy), dst.GetBounds());
  CopyPixelRows(dst, moved, area);
}

// The source index of every destination index of [from, to) when [srcStart,
// srcStart + srcSize) is stretched onto [dstStart, dstStart + dstSize): the
// source pixel under each destination centre; -1 outside [0, limit).
std::vector<int32_t> StretchMap(int32_t from, int32_t to, int32_t dstStart, int32_t dstSize,
                                int32_t srcStart, int32_t srcSize, int32_t limit) {
  std::vector<int32_t> map;
  map.reserve(static_cast<size_t>(std::max(0, to - from)));
  for (int32_t i = from; i < to; ++i) {
    const int64_t k = int64_t{i} - dstStart;
    // Each destination centre k + 0.5 is scaled into the source. Stretching 2 source pixels onto 4
    // gives (2k+1)*2/8 = 0, 0, 1, 1 for k = 0..3.
    const int64_t s = srcStart + (2 * k + 1) * srcSize / (2 * int64_t{dstSize});
    map.push_back(s >= 0 && s < limit ? static_cast<int32_t>(s) : -1);
  }
  return map;
}

// A 1:1 row into a 32-bit target: two pixels from each 8-byte read.
void WidenRow(uint32_t *out, const uint8_t *p, int32_t count) {
  int32_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The test i + 3 <= count means pixel i + 2 exists, so the two bytes read past the pair still
    // belong to the row. With count 3, one pair is done here and the tail loop takes the last
    // pixel.
    for (; i + 3 <= count; i += 2, p += 6) {  // 8 bytes readable inside the row
      uint64_t v;
      std::memcpy(&v, p, 8);
      // On little-endian machines the low three bytes of v are p[0..2]. That is the same packing
      // as the tail loop: first byte lowest, 0xFF alpha on top.
      out[i] = (static_cast<uint32_t>(v) & 0xFFFFFFu) | 0xFF000000u;
      out[i + 1] = (static_cast<uint32_t>(v >> 24) & 0xFFFFFFu) | 0xFF000000u;
    }
  }
  for (; i < count; ++i, p += 3)
    out[i] = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | 0xFF000000u;
}

void StretchRow(uint8_t *out, int32_t outBytes, const uint8_t *row, const int32_t *columns,
                int32_t count) {
  // A stretch's steps are all 0 or 1 (zoomed in) or all 1 or more (zoomed
  // out), so a run as long as its span is a 1:1 copy.
  if (columns[count - 1] - columns[0] == count - 1) {
    if (outBytes == 3) {
      std::memcpy(out, row + columns[0] * 3, static_cast<size_t>(count) * 3);
    } else {
      // WidenRow writes whole uint32_t values, so it fills this aligned block of up to 256 pixels,
      // which memcpy then moves to out, a plain byte pointer.
      alignas(4) uint32_t chunk[256];
      for (int32_t i = 0; i < count; i += 256) {
        const int32_t n = std::min(256, count - i);
        WidenRow(chunk, row + (columns[0] + i) * 3, n);
        std::memcpy(out + static_cast<size_t>(i) * 4, chunk, static_cast<size_t>(n) * 4);
      }
    }
    return;
  }
  if (outBytes == 3) {
    for (int32_t i = 0; i < count; ++i, out += 3) {
      const uint8_t *p = row + columns[i] * 3;
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
    }
  } else {
    for (int32_t i = 0; i < count; ++i, out += 4) {
      const uint8_t *p = row + columns[i] * 3;
      const uint32_t v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | 0xFF000000u;
      std::memcpy(out, &v, 4);
    }
  }
}

}  // namespace

void SetDraftResampling(bool on) { DraftSwitch.store(on, std::memory_order_relaxed); }
bool DraftResampling() { return DraftSwitch.load(std::memory_order_relaxed); }

bool StretchDraw(TVxPixels &target, const TVxRect &dstRect, const TVxPixels &image,
                 const TVxRect &srcRect, const TVxRect *clip) {
  // Unsupported formats or missing bits give false. Empty rectangles below give true, since having
  // nothing to paint still succeeds.
  if (image.Format != PixelFormat24 || image.Bits == nullptr) return false;
  if (target.Format != PixelFormat24 && target.Format != PixelFormat32Alpha) return false;
  if (target.Bits == nullptr) return false;
  if (dstRect.IsEmpty() || srcRect.IsEmpty()) return true;
  TVxRect area = IntersectRect(dstRect, target.GetBounds());
  if (clip != nullptr) area = IntersectRect(area, *clip);
  if (area.IsEmpty()) return true;

  // Source indices are made relative to the image's own bits, with image.Width as their limit.
  // With image.Left 100 and srcRect.Left 120, the first source column is 20.
  const std::vector<int32_t> columns =
      StretchMap(area.Left, area.Right, dstRect.Left, dstRect.Width(), srcRect.Left - image.Left,
                 srcRect.Width(), image.Width);
  const std::vector<int32_t> rows =
      StretchMap(area.Top, area.Bottom, dstRect.Top, dstRect.Height(), srcRect.Top - image.Top,
                 srcRect.Height(), image.Height);
  // The map is monotonic, so the columns that have a source form one run.
  const auto first = std::find_if(columns.begin(), columns.end(), [](int32_t c) { return c >= 0; });
  const auto last = std::find_if(first, columns.end(), [](int32_t c) { return c < 0; });
  if (first == last) return true;
  // Destination columns before and after the run are left untouched, so out starts at the run's
  // first column.
  const auto skipped = static_cast<int32_t>(first - columns.begin());
  const auto count = static_cast<int32_t>(last - first);
  const int32_t outBytes = target.BytesPerPixel;
  const size_t rowBytes = static_cast<size_t>(count) * outBytes;
  const uint8_t *previous = nullptr;
  int32_t previousRow = -1;
  for (int32_t y = area.Top; y < area.Bottom; ++y) {
    const int32_t sy = rows[static_cast<size_t>(y - area.Top)];
    if (sy < 0) continue;
    uint8_t *out = target.PixelAddress(area.Left + skipped, y);
    // previous is the last row written. Because the map is monotonic, a repeated sy can only
    // follow that row directly.
    if (sy == previousRow) {
      // Zoomed in: the rows a source row covers are all alike.
      std::memcpy(out, previous, rowBytes);
    } else {
      const uint8_t *row = image.Bits + static_cast<ptrdiff_t>(sy) * image.Stride;
      // first != last was checked, so count is at least 1, as StretchRow needs for columns[count -
      // 1], and every entry of the run is non-negative.
      StretchRow(out, outBytes, row, &*first, count);
    }
    previous = out;
    previousRow = sy;
  }
  return true;
}

TVxLTBitmap::~TVxLTBitmap() { Discard(); }

// The view is dropped before its block is freed, and Handle is zeroed so the bitmap reads as 0 by
// 0 with no block.
void TVxLTBitmap::Discard() {
  FPixels.reset();
  platform::FreePages(Handle.Block, Handle.Size);
  Handle = {};
}

void TVxLTBitmap::Swap(TVxLTBitmap &other) noexcept {
  std::swap(Handle, other.Handle);
  std::swap(FPixels, other.FPixels);
}

void TVxLTBitmap::Adopt(uint8_t *block, int32_t width, int32_t height, int32_t format) {
  const int32_t stride = StrideFor(format, width);
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  Handle = {block, size, width, height, format, stride};
  FPixels = std::make_unique<TVxLTPixels>(TVxRect{0, 0, width, height}, block, format, stride);
}

bool TVxLTBitmap::SetSize(int32_t width, int32_t height, int32_t format) {
  Discard();
  if (width <= 0 || height <= 0 || BitsPerPixel(format) == 0) return false;
  const int32_t stride = StrideFor(format, width);
  if (stride <= 0) return false;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  auto *block = static_cast<uint8_t *>(platform::AllocatePages(size));
  if (block == nullptr) return false;
  Adopt(block, width, height, format);
  return true;
}

bool TVxLTBitmap::AdoptBuffer(TVxPixelBuffer &buffer) {
  // These checks come before Discard, so a refused buffer leaves the current image in place. The
  // geometry is read before ReleaseBlock takes the block.
  if (buffer.Bits == nullptr || buffer.Width <= 0 || buffer.Height <= 0) return false;
  const int32_t width = buffer.Width, height = buffer.Height, format = buffer.Format;
  Discard();
  Adopt(buffer.ReleaseBlock(), width, height, format);
  return true;
}

void TVxLTBitmap::ReleaseToBuffer(TVxPixelBuffer &buffer) {
  if (FPixels == nullptr) {
    buffer.Clear();
    return;
  }
  // Bounds, format and block are saved before FPixels and Handle are cleared. The block is not
  // freed here; it passes to the buffer.
  const TVxRect bounds = BoundsRect();
  const int32_t format = Handle.Format;
  uint8_t *block = Handle.Block;
  FPixels.reset();
  Handle = {};
  buffer.AdoptBlock(block, format, bounds);
}

std::unique_ptr<TVxLTBitmap> TVxLTBitmap::Clone() const {
  auto copy = std::make_unique<TVxLTBitmap>();
  // An empty source gives an empty copy, not null; null means only that SetSize failed.
  if (FPixels == nullptr) return copy;
  if (!copy->SetSize(Handle.Width, Handle.Height, Handle.Format)) return nullptr;
  // The same width, height and format give the same stride, so the whole block, padding included,
  // copies in one memcpy.
  std::memcpy(copy->Handle.Block, Handle.Block, Handle.Size);
  return copy;
}

bool TVxLTBitmap::CropTo(const TVxRect &rect, TVxLTBitmap &out) const {
  out.Discard();
  const TVxRect area = IntersectRect(rect, BoundsRect());
  if (FPixels == nullptr || area.IsEmpty() || &out == this) return false;
  if (!out.SetSize(area.Width(), area.Height(), Handle.Format)) return false;
  // The crop's top-left lands at (0, 0): cropping to (10, 10, 50, 40) gives a 40 by 30 bitmap
  // holding that area.
  CopyArea(*out.FPixels, 0, 0, *FPixels, area);
  return true;
}

bool TVxLTBitmap::Crop(const TVxRect &rect) {
  TVxLTBitmap next;
  if (!CropTo(rect, next)) return false;
  Swap(next);
  return true;
}

bool TVxLTBitmap::CanvasSizeTo(int32_t width, int32_t height, TVxLTBitmap &out) const {
  out.Discard();
  if (&out == this) return false;
  // An empty bitmap still gets a new 24-bit canvas of the requested size, with nothing copied into
  // it.
  if (!out.SetSize(width, height, FPixels != nullptr ? Handle.Format : PixelFormat24)) return false;
  // The old image keeps its top-left corner: a larger canvas leaves it at (0, 0), and a smaller
  // one cuts off its right and bottom.
  if (FPixels != nullptr) CopyArea(*out.FPixels, 0, 0, *FPixels, BoundsRect());
  return true;
}

bool TVxLTBitmap::SetCanvasSize(int32_t width, int32_t height) {
  TVxLTBitmap next;
  if (!CanvasSizeTo(width, height, next)) return false;
  Swap(next);
  return true;
}

bool TVxLTBitmap::FlipHorizontal() {
  if (FPixels == nullptr || Handle.Format != PixelFormat24) return false;
  MirrorRows(*FPixels);
  return true;
}

bool TVxLTBitmap::FlipVertical() {
  if (FPixels == nullptr || Handle.Format != PixelFormat24) return false;
  const auto rowBytes = static_cast<size_t>(Handle.Width) * 3;
  std::vector<uint8_t> spare(rowBytes);
  // y and z meet in the middle: height 5 swaps row 0 with row 4 and row 1 with row 3, and row 2
  // stays.
  for (int32_t y = 0, z = Handle.Height - 1; y < z; ++y, --z) {
    uint8_t *top = FPixels->PixelAddress(0, y);
    uint8_t *bottom = FPixels->PixelAddress(0, z);
    std::memcpy(spare.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, spare.data(), rowBytes);
  }
  return true;
}

bool TVxLTBitmap::RotateLeftTo(TVxLTBitmap &out) const {
  out.Discard();
  if (FPixels == nullptr || Handle.Format != PixelFormat24 || &out == this) return false;
  if (!out.SetSize(Handle.Height, Handle.Width, Handle.Format)) return false;
  // old (x, y) goes to new (y, W - 1 - x).
  QuarterTurn(*out.FPixels, *FPixels, true);
  return true;
}

bool TVxLTBitmap::RotateRightTo(TVxLTBitmap &out) const {
  out.Discard();
  if (FPixels == nullptr || Handle.Format != PixelFormat24 || &out == this) return false;
  if (!out.SetSize(Handle.Height, Handle.Width, Handle.Format)) return false;
  // old (x, y) goes to new (H - 1 - y, x).
  QuarterTurn(*out.FPixels, *FPixels, false);
  return true;
}

bool TVxLTBitmap::RotateLeft() {
  TVxLTBitmap next;
  if (!RotateLeftTo(next)) return false;
  Swap(next);
  return true;
}

bool TVxLTBitmap::RotateRight() {
  TVxLTBitmap next;
  if (!RotateRightTo(next)) return false;
  Swap(next);
  return true;
}

bool TVxLTBitmap::ResampleTo(int32_t width, int32_t height, bool draft, TVxLTBitmap &out) const {
  out.Discard();
  if (FPixels == nullptr || Handle.Format != PixelFormat24 || &out == this) return false;
  if (!out.SetSize(width, height, Handle.Format)) return false;
  return ResampleOnto(out, draft);
}

// This fills out's existing block, so the result takes out's size, whatever it is.
bool TVxLTBitmap::ResampleOnto(TVxLTBitmap &out, bool draft) const {
  if (FPixels == nullptr || Handle.Format != PixelFormat24 || &out == this) return false;
  if (out.FPixels == nullptr || out.Handle.Format != PixelFormat24) return false;
  const TVxRect bounds = out.BoundsRect();
  if (draft)
    ::Resample(*out.FPixels, bounds, bounds, TQuickDraftResampler(), BoundsRect(), *FPixels);
  else
    ::Resample(*out.FPixels, bounds, bounds, TLanczosResampler(), BoundsRect(), *FPixels);
  return true;
}

bool TVxLTBitmap::Resample(int32_t width, int32_t height) {
  TVxLTBitmap next;
  if (!ResampleTo(width, height, DraftResampling(), next)) return false;
  Swap(next);
  return true;
}

bool TVxLTBitmap::AssignFromBuffer(const TVxPixels &buffer) {
  if (!SetSize(buffer.Width, buffer.Height, buffer.Format)) return false;
  // A buffer without bits still sizes the bitmap, leaving its pixels as allocated.
  if (buffer.Bits != nullptr) CopyArea(*FPixels, 0, 0, buffer, buffer.GetBounds());
  return true;
}

bool TVxLTBitmap::CopyToBuffer(TVxPixelBuffer &buffer) const {
  // An empty bitmap empties the buffer and succeeds. Only a buffer still without bits after
  // SetFormatAndBounds counts as a failure.
  if (FPixels == nullptr) {
    buffer.Clear();
    return true;
  }
  buffer.SetFormatAndBounds(Handle.Format, BoundsRect());
  if (buffer.Bits == nullptr) return false;
  buffer.Assign(*FPixels);
  return true;
}

bool TVxLTBitmap::Draw(TVxPixels &target, const TVxRect &dest, const TVxRect *source,
                       const TVxRect *clip) const {
  if (FPixels == nullptr) return false;
  return StretchDraw(target, dest, *FPixels, source != nullptr ? *source : BoundsRect(), clip);
}

bool TVxLTBitmap::Print(IVxPrintTarget &target, const TVxRect &dest) const {
  if (FPixels == nullptr) return false;
  return target.PrintImage(*FPixels, dest);
}
