/*
 * A displacement field held as 64 × 64 tiles in a row-major grid. A tile exists only after Touch
 * (directly or through Paste) has created it, and a missing tile reads (0, 0). While a journal
 * runs, Touch saves each tile once before its first change. CommittedAt and CopyCommitted read
 * through those saves, EndJournal drops them and RollbackJournal restores them. Copy and Paste
 * walk each row in spans cut at tile borders.
 */
#include "retouch/VxDeltaMatrix.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t TileValues = static_cast<size_t>(TDeltaMatrix::TileSize) * TDeltaMatrix::TileSize;

}  // namespace

// The value-initialising new[] zeroes every value, so a fresh tile reads (0, 0). nothrow gives
// null instead of throwing.
TDeltaMatrix::TTile TDeltaMatrix::NewTile(const TDelta *from) {
  TTile tile(new (std::nothrow) TDelta[TileValues]());
  if (tile && from) std::copy_n(from, TileValues, tile.get());
  return tile;
}

void TDeltaMatrix::Reset(int32_t width, int32_t height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  // For example, 130 × 70 gives 3 tiles across × 2 down, which is 6 slots, all empty.
  const size_t count = static_cast<size_t>(TilesAcross()) *
                       static_cast<size_t>((FHeight + TileSize - 1) >> TileShift);
  Tiles.clear();
  // clear alone would keep the old slot storage. Any journal ends here.
  Tiles.shrink_to_fit();
  Tiles.resize(count);
  Saved.clear();
  SavedTiles.clear();
  Journal = false;
}

TDelta TDeltaMatrix::At(int32_t x, int32_t y) const {
  // Checked before TileIndex, which would otherwise index outside Tiles.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
  const TTile &tile = Tiles[TileIndex(x, y)];
  return tile ? tile[InTile(x, y)] : TDelta{};
}

bool TDeltaMatrix::Touch(const TVxRect &rect) {
  const TVxRect r = IntersectRect(rect, {0, 0, FWidth, FHeight});
  if (r.IsEmpty()) return true;
  // The tile range is inclusive. For example, columns [60, 70) touch tiles 0 and 1.
  for (int32_t ty = r.Top >> TileShift; ty <= (r.Bottom - 1) >> TileShift; ++ty)
    for (int32_t tx = r.Left >> TileShift; tx <= (r.Right - 1) >> TileShift; ++tx) {
      const size_t index =
          static_cast<size_t>(ty) * static_cast<size_t>(TilesAcross()) + static_cast<size_t>(tx);
      TTile &tile = Tiles[index];
      // Only the first touch in a journal saves the tile. A tile that did not exist stays null in
      // SavedTiles, so a rollback removes it.
      if (Journal && !Saved[index]) {
        if (tile) {
          SavedTiles[index] = NewTile(tile.get());
          // The tiles already handled keep their new state when this returns false.
          if (!SavedTiles[index]) return false;
        }
        Saved[index] = 1;
      }
      if (!tile) {
        tile = NewTile(nullptr);
        if (!tile) return false;
      }
    }
  return true;
}

TDelta *TDeltaMatrix::Span(int32_t x, int32_t y) {
  // There is no check here: the tile must have been touched.
  return Tiles[TileIndex(x, y)].get() + InTile(x, y);
}

const TDelta *TDeltaMatrix::SpanIfAny(int32_t x, int32_t y) const {
  const TTile &tile = Tiles[TileIndex(x, y)];
  return tile ? tile.get() + InTile(x, y) : nullptr;
}

void TDeltaMatrix::BeginJournal() {
  Saved.assign(Tiles.size(), 0);
  SavedTiles.clear();
  SavedTiles.resize(Tiles.size());
  Journal = true;
}

TDelta TDeltaMatrix::CommittedAt(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
  const size_t index = TileIndex(x, y);
  // A tile not yet saved has not changed since BeginJournal.
  if (!Journal || !Saved[index]) return At(x, y);
  const TTile &saved = SavedTiles[index];
  return saved ? saved[InTile(x, y)] : TDelta{};
}

void TDeltaMatrix::EndJournal() {
  Journal = false;
  Saved.clear();
  Saved.shrink_to_fit();
  SavedTiles.clear();
  SavedTiles.shrink_to_fit();
}

void TDeltaMatrix::RollbackJournal() {
  if (Journal)
    for (size_t index = 0; index < Tiles.size(); ++index)
      if (Saved[index]) Tiles[index] = std::move(SavedTiles[index]);
  EndJournal();
}

bool TDeltaMatrix::Exchange(TDeltaBlock &block) {
  // The current values are copied before Paste overwrites them.
  TDeltaBlock current = Copy(block.Bounds);
  if (!Paste(block)) return false;
  block = std::move(current);
  return true;
}

TDeltaBlock TDeltaMatrix::Copy(const TVxRect &rect) const {
  TDeltaBlock block;
  block.Bounds = IntersectRect(rect, {0, 0, FWidth, FHeight});
  if (block.Bounds.IsEmpty()) return block;
  block.Values.resize(static_cast<size_t>(block.Bounds.Width()) *
                      static_cast<size_t>(block.Bounds.Height()));
  TDelta *out = block.Values.data();
  for (int32_t y = block.Bounds.Top; y < block.Bounds.Bottom; ++y)
    for (int32_t x = block.Bounds.Left; x < block.Bounds.Right;) {
      // The span ends at the tile border or at the rectangle's right edge. For example, x 60 with
      // Right 200 gives min(200, 64) - 60 = 4.
      const int32_t n = std::min(block.Bounds.Right, ((x >> TileShift) + 1) << TileShift) - x;
      if (const TDelta *span = SpanIfAny(x, y))
        std::copy_n(span, n, out);
      else
        std::fill_n(out, n, TDelta{});
      out += n;
      x += n;
    }
  return block;
}

TDeltaBlock TDeltaMatrix::CopyCommitted(const TVxRect &rect) const {
  // With a journal, saved and current tiles are mixed, so values are read one at a time through
  // CommittedAt.
  if (!Journal) return Copy(rect);
  TDeltaBlock block;
  block.Bounds = IntersectRect(rect, {0, 0, FWidth, FHeight});
  block.Values.reserve(static_cast<size_t>(std::max(block.Bounds.Width(), 0)) *
                       static_cast<size_t>(std::max(block.Bounds.Height(), 0)));
  for (int32_t y = block.Bounds.Top; y < block.Bounds.Bottom; ++y)
    for (int32_t x = block.Bounds.Left; x < block.Bounds.Right; ++x)
      block.Values.push_back(CommittedAt(x, y));
  return block;
}

bool TDeltaMatrix::Paste(const TDeltaBlock &block) {
  const TVxRect r = IntersectRect(block.Bounds, {0, 0, FWidth, FHeight});
  if (r.IsEmpty()) return true;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right;) {
      const int32_t n = std::min(r.Right, ((x >> TileShift) + 1) << TileShift) - x;
      const TDelta *from = &block.At(x, y);
      // An all-zero span over a missing tile is skipped, so no tile is created only to hold (0,
      // 0).
      const bool zero = std::all_of(from, from + n, [](const TDelta &d) { return d == TDelta{}; });
      if (!zero || SpanIfAny(x, y)) {
        // Touch goes through the journal, so a paste during a stroke can still be rolled back.
        if (!Touch({x, y, x + n, y + 1})) return false;
        std::copy_n(from, n, Span(x, y));
      }
      x += n;
    }
  return true;
}

size_t TDeltaMatrix::HeldBytes() const {
  const auto held = [](const std::vector<TTile> &tiles) {
    return static_cast<size_t>(
        std::count_if(tiles.begin(), tiles.end(), [](const TTile &t) { return t != nullptr; }));
  };
  // Each held tile counts 4096 values, and the slot vector counts its capacity.
  return (held(Tiles) + held(SavedTiles)) * TileValues * sizeof(TDelta) +
         Tiles.capacity() * sizeof(TTile);
}
