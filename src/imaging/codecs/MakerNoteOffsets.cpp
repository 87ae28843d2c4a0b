#include "imaging/codecs/MakerNoteOffsets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace platform {
namespace {

// What makers put before the IFD: nothing (Canon), "QVC\0\0\0" (6 bytes),
// "SANYO\0\1\0", "OLYMP\0\1\0" and their likes (8), "Panasonic\0\0\0" (12).
constexpr std::array<size_t, 4> SignatureSizes{0, 6, 8, 12};
constexpr uint32_t MaxEntries = 1000;
constexpr int MaxDepth = 4;
// Entries looked at in one note at most: directories that point at each other
// must not make a load take forever.
constexpr size_t EntryBudget = 1000000;
constexpr uint16_t TypeLong = 4;
constexpr uint16_t TypeUndefined = 7;
constexpr uint16_t TypeIfd = 13;
// A TIFF header and at least one directory come before any maker note.
constexpr uint32_t MinNoteOffset = 8 + 2 + 12 + 4;

uint32_t TypeSize(uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 0;
  }
}

uint16_t Read16(const std::vector<uint8_t> &bytes, size_t at, bool bigEndian) {
  const uint8_t *p = bytes.data() + at;
  return static_cast<uint16_t>(bigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

uint32_t Read32(const std::vector<uint8_t> &bytes, size_t at, bool bigEndian) {
  const uint8_t *p = bytes.data() + at;
  return bigEndian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                   : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

void Write32(std::vector<uint8_t> &bytes, size_t at, uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<size_t>(i)] =
        static_cast<uint8_t>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// What the directories of one note share while they are walked.
struct TWalk {
  std::set<size_t> Started;  // each directory is walked once
  size_t Budget = EntryBudget;
};

// The IFDs of a note read at `Base` bytes from its TIFF header, and the
// places of every offset in them that counts from that header.
class TNoteIfds {
 public:
  TNoteIfds(const std::vector<uint8_t> &note, bool bigEndian, uint32_t base, TWalk &walk)
      : Note(note), BigEndian(bigEndian), Base(base), Shared(walk) {}

  // False when the bytes at `start` are no IFD whose values lie in the note.
  bool Walk(size_t start, int depth) {
    if (depth > MaxDepth || start + 2 > Note.size()) return false;
    if (!Shared.Started.insert(start).second) return false;
    const uint32_t count = U16(start);
    if (count == 0 || count > MaxEntries || start + 2 + 12 * size_t{count} > Note.size() ||
        count > Shared.Budget)
      return false;
    Shared.Budget -= count;
    for (uint32_t i = 0; i < count; ++i)
      if (!WalkEntry(start + 2 + 12 * size_t{i}, depth)) return false;
    return true;
  }

  std::vector<size_t> Offsets() const {
    std::vector<size_t> offsets = Found;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
  }

 private:
  const std::vector<uint8_t> &Note;
  const bool BigEndian;
  const uint32_t Base;
  TWalk &Shared;
  std::vector<size_t> Found;

  uint16_t U16(size_t at) const { return Read16(Note, at, BigEndian); }
  uint32_t U32(size_t at) const { return Read32(Note, at, BigEndian); }

  // The place in the note of `size` bytes at an offset from the TIFF header.
  std::optional<size_t> Inside(uint32_t offset, uint64_t size) const {
    if (offset < Base || offset - Base + size > Note.size()) return std::nullopt;
    return offset - Base;
  }

  // A sub-directory is taken for one only when all of it checks out, so a
  // number that happens to point into the note is left alone.
  bool TakeSubIfd(size_t start, int depth) {
    TNoteIfds sub(Note, BigEndian, Base, Shared);
    if (!sub.Walk(start, depth + 1)) return false;
    Found.insert(Found.end(), sub.Found.begin(), sub.Found.end());
    return true;
  }

  bool WalkEntry(size_t entry, int depth) {
    const uint16_t type = U16(entry + 2);
    const uint32_t size = TypeSize(type);
    if (size == 0) return false;
    const uint64_t bytes = uint64_t{size} * U32(entry + 4);
    const size_t field = entry + 8;
    const uint32_t value = U32(field);
    if (bytes <= 4) {
      const bool pointer = (type == TypeLong || type == TypeIfd) && bytes == 4;
      const std::optional<size_t> sub = pointer ? Inside(value, 2) : std::nullopt;
      if (sub && TakeSubIfd(*sub, depth)) {
        Found.push_back(field);
        return true;
      }
      return type != TypeIfd;
    }
    const std::optional<size_t> data = Inside(value, bytes);
    if (!data) return false;
    Found.push_back(field);
    // Some makers store a sub-directory as a block of bytes whose offsets
    // count from the same header.
    if (type == TypeUndefined || type == TypeIfd) TakeSubIfd(*data, depth);
    return true;
  }
};

struct TNoteLayout {
  bool BigEndian = false;
  std::vector<size_t> Offsets;
};

std::optional<TNoteLayout> FindLayout(const std::vector<uint8_t> &note, uint32_t offset) {
  for (const size_t signature : SignatureSizes)
    for (const bool bigEndian : {false, true}) {
      TWalk walk;
      TNoteIfds ifds(note, bigEndian, offset, walk);
      if (!ifds.Walk(signature, 0)) continue;
      TNoteLayout layout{bigEndian, ifds.Offsets()};
      if (!layout.Offsets.empty()) return layout;
    }
  return std::nullopt;
}

// Canon's footer: a TIFF byte-order mark and the note's offset when written.
bool HasFooterFor(const std::vector<uint8_t> &note, uint32_t offset, bool &bigEndian) {
  if (note.size() < 8) return false;
  const uint8_t *footer = note.data() + note.size() - 8;
  if (std::memcmp(footer, "II*\0", 4) == 0)
    bigEndian = false;
  else if (std::memcmp(footer, "MM\0*", 4) == 0)
    bigEndian = true;
  else
    return false;
  return Read32(note, note.size() - 4, bigEndian) == offset;
}

uint16_t BigEndian16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The smallest offset of a value outside the IFD at `start`.
std::optional<uint32_t> FirstValue(const std::vector<uint8_t> &note, size_t start, uint32_t count,
                                   bool bigEndian) {
  std::optional<uint32_t> first;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = start + 2 + 12 * i;
    const uint64_t bytes =
        uint64_t{TypeSize(Read16(note, entry + 2, bigEndian))} * Read32(note, entry + 4, bigEndian);
    const uint32_t value = Read32(note, entry + 8, bigEndian);
    if (bytes > 4 && (!first || value < *first)) first = value;
  }
  return first;
}

}  // namespace

TByteView ExifTiffBlock(TByteView file) {
  if (LooksLikeTiff(file)) return file;
  if (file.Size < 4 || file.Data[0] != 0xFF || file.Data[1] != 0xD8) return {};
  static const uint8_t exifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
  size_t at = 2;
  while (at + 4 <= file.Size && file.Data[at] == 0xFF) {
    const uint8_t marker = file.Data[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // the coded picture: no more segments
    const size_t length = BigEndian16(file.Data + at + 2);
    if (length < 2 || at + 2 + length > file.Size) break;
    const uint8_t *payload = file.Data + at + 4;
    if (marker == 0xE1 && length - 2 > sizeof exifHeader &&
        std::memcmp(payload, exifHeader, sizeof exifHeader) == 0)
      return {payload + sizeof exifHeader, length - 2 - sizeof exifHeader};
    at += 2 + length;
  }
  return {};
}

std::optional<uint32_t> NoteOffsetInBlock(TByteView block, const std::vector<uint8_t> &note) {
  if (!block.Data || note.empty() || block.Size > UINT32_MAX) return std::nullopt;
  const uint8_t *end = block.Data + block.Size;
  const uint8_t *found = std::search(block.Data, end, note.begin(), note.end());
  if (found == end) return std::nullopt;
  return static_cast<uint32_t>(found - block.Data);
}

bool CountsFromTiffHeader(const std::vector<uint8_t> &note, uint32_t offset) {
  return FindLayout(note, offset).has_value();
}

bool MoveMakerNote(std::vector<uint8_t> &note, uint32_t from, uint32_t to) {
  const std::optional<TNoteLayout> layout = FindLayout(note, from);
  if (!layout) return false;
  bool footerBigEndian = false;
  const bool footer = HasFooterFor(note, from, footerBigEndian);
  const uint32_t shift = to - from;  // modulo 2^32: a move back works the same way
  for (const size_t at : layout->Offsets)
    Write32(note, at, Read32(note, at, layout->BigEndian) + shift, layout->BigEndian);
  if (footer) Write32(note, note.size() - 4, to, footerBigEndian);
  return true;
}

std::optional<uint32_t> GuessNoteOffset(const std::vector<uint8_t> &note) {
  for (const size_t signature : SignatureSizes)
    for (const bool bigEndian : {false, true}) {
      if (signature + 2 > note.size()) continue;
      const uint32_t count = Read16(note, signature, bigEndian);
      const size_t valuesAt = signature + 2 + 12 * size_t{count} + 4;
      if (count == 0 || count > MaxEntries || valuesAt > note.size()) continue;
      const std::optional<uint32_t> first = FirstValue(note, signature, count, bigEndian);
      if (!first || *first < valuesAt + MinNoteOffset) continue;
      const uint32_t offset = *first - static_cast<uint32_t>(valuesAt);
      if (CountsFromTiffHeader(note, offset)) return offset;
    }
  return std::nullopt;
}

}  // namespace platform
