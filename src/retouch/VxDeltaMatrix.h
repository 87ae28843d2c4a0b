#pragma once
// A displacement per pixel over an image: (dx, dy) at (x, y) means the pixel
// shows the source colour at (x + dx, y + dy). A portrait is touched in a few
// places only, so the field is kept in square tiles that exist only where a
// displacement was ever written; everywhere else it reads (0, 0). A stroke can
// keep a journal: the first write into a tile during the stroke saves the
// tile's content as it was, so the values before the stroke stay readable
// without a second image-sized field.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/VxTypes.h"

struct TDelta {
  float X = 0.0f;
  float Y = 0.0f;
  bool operator==(const TDelta &) const = default;
};

// A dense copy of a field over one rectangle (an undo step's displacements).
struct TDeltaBlock {
  TVxRect Bounds;
  std::vector<TDelta> Values;  // rows top-down
  const TDelta &At(int32_t x, int32_t y) const {
    return Values[static_cast<size_t>(y - Bounds.Top) * static_cast<size_t>(Bounds.Width()) +
                  static_cast<size_t>(x - Bounds.Left)];
  }
};

class TDeltaMatrix {
 public:
  static constexpr int32_t TileShift = 6;
  static constexpr int32_t TileSize = 1 << TileShift;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Every displacement (0, 0), no tile held; the size becomes width x height.
  void Reset(int32_t width, int32_t height);

  // (0, 0) outside the field and where no tile exists.
  TDelta At(int32_t x, int32_t y) const;
  // Makes sure every tile over rect (clipped to the field) exists, saving its
  // content first when a journal runs; false when memory was refused.
  bool Touch(const TVxRect &rect);
  // Row y from x on, up to the end of x's tile: a span of at most TileSize
  // values. The tile must exist (Touch).
  TDelta *Span(int32_t x, int32_t y);
  // Null where no tile exists: the span reads (0, 0).
  const TDelta *SpanIfAny(int32_t x, int32_t y) const;

  // Starts a journal: the values as they are now become the committed ones.
  void BeginJournal();
  // The value as of BeginJournal (the current one without a journal).
  TDelta CommittedAt(int32_t x, int32_t y) const;
  // Forgets the saved tiles: the current values become the committed ones.
  void EndJournal();
  // Puts the saved tiles back: the field is as it was at BeginJournal.
  void RollbackJournal();

  // Current or committed values over rect (clipped to the field).
  TDeltaBlock Copy(const TVxRect &rect) const;
  TDeltaBlock CopyCommitted(const TVxRect &rect) const;
  // Writes block back; tiles that would only receive (0, 0) are not created.
  // False when memory was refused (then part of the block may be written).
  bool Paste(const TDeltaBlock &block);

  // Exchanges block with the field's values over its bounds (an undo step
  // keeps only the side the field does not hold). False when memory was refused.
  bool Exchange(TDeltaBlock &block);

  // Bytes held by tiles, journal included.
  size_t HeldBytes() const;

 private:
  using TTile = std::unique_ptr<TDelta[]>;
  int32_t TilesAcross() const { return (FWidth + TileSize - 1) >> TileShift; }
  size_t TileIndex(int32_t x, int32_t y) const {
    return static_cast<size_t>(y >> TileShift) * static_cast<size_t>(TilesAcross()) +
           static_cast<size_t>(x >> TileShift);
  }
  static size_t InTile(int32_t x, int32_t y) {
    return static_cast<size_t>(y & (TileSize - 1)) * TileSize +
           static_cast<size_t>(x & (TileSize - 1));
  }
  static TTile NewTile(const TDelta *from);

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<TTile> Tiles;
  bool Journal = false;
  // Per tile index, while a journal runs: whether the tile was saved, and
  // its saved content (null: it did not exist).
  std::vector<uint8_t> Saved;
  std::vector<TTile> SavedTiles;
};
