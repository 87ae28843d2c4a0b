// Notes that are not what they seem must be left exactly as they are: a
// note taken for one whose offsets count from the TIFF header has numbers
// changed on a save, which no reader can undo. The saved files themselves are
// judged by exiftool in MetadataSurvivalTest.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/codecs/MakerNoteOffsets.h"

namespace {

using platform::CountsFromTiffHeader;
using platform::MoveMakerNote;

constexpr uint32_t NoteAt = 1000;  // the note's offset from the TIFF header

struct TEntry {
  uint16_t Tag;
  uint16_t Type;
  uint32_t Count;
  uint32_t Field;  // the value itself, or its offset from the TIFF header
};

void Put(std::vector<uint8_t> &bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A little-endian IFD with no signature, followed by `tail` bytes of values.
std::vector<uint8_t> Note(const std::vector<TEntry> &entries, size_t tail) {
  std::vector<uint8_t> note;
  Put(note, static_cast<uint32_t>(entries.size()), 2);
  for (const TEntry &e : entries) {
    Put(note, e.Tag, 2);
    Put(note, e.Type, 2);
    Put(note, e.Count, 4);
    Put(note, e.Field, 4);
  }
  Put(note, 0, 4);
  note.resize(note.size() + tail, 0);
  return note;
}

// Where the values start when the note has `entries` entries.
uint32_t Values(uint32_t entries) { return NoteAt + 2 + 12 * entries + 4; }

}  // namespace

TEST(MakerNoteOffsets, NotesOfAnyOtherKindAreLeftAsTheyAre) {
  struct TCase {
    const char *What;
    std::vector<uint8_t> Note;
  };
  const TCase cases[] = {
      {"offsets counted from the note itself", Note({{1, 3, 4, 18}}, 8)},
      {"a value running past the end", Note({{1, 3, 8, Values(1)}}, 8)},
      {"a value before the note", Note({{1, 3, 4, NoteAt - 4}}, 8)},
      {"a type no reader knows", Note({{1, 0x55, 4, Values(1)}}, 8)},
      {"more entries than bytes", {0xFF, 0x00, 1, 0, 3, 0, 4, 0, 0, 0}},
      {"a sub-directory that is its own parent", Note({{1, 13, 1, NoteAt}}, 8)},
      // Walked naively, 300 entries pointing back at their own directory are
      // 300^5 directories deep: a load that never ends.
      {"numbers that all point at the directory itself",
       Note(std::vector<TEntry>(300, {1, 4, 1, NoteAt}), 8)},
      {"a sub-directory pointing at nothing",
       Note({{1, 13, 1, Values(1)}, {2, 3, 4, Values(2)}}, 8)},
      {"no entries", Note({}, 8)},
      {"three bytes", {1, 0, 0}},
      {"nothing", {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(CountsFromTiffHeader(c.Note, NoteAt));
    std::vector<uint8_t> moved = c.Note;
    EXPECT_FALSE(MoveMakerNote(moved, NoteAt, 40));
    EXPECT_EQ(moved, c.Note);
  }
}

TEST(MakerNoteOffsets, ANumberThatOnlyLooksLikeAnOffsetKeepsItsValue) {
  // Entry 2 is a plain count that happens to fall inside the note, on bytes
  // that are no directory; only entry 1's offset moves.
  const std::vector<uint8_t> note = Note({{1, 3, 4, Values(2)}, {2, 4, 1, Values(2) + 2}}, 12);
  ASSERT_TRUE(CountsFromTiffHeader(note, NoteAt));
  std::vector<uint8_t> moved = note;
  ASSERT_TRUE(MoveMakerNote(moved, NoteAt, 40));
  std::vector<uint8_t> expected = note;
  const uint32_t shifted = Values(2) - NoteAt + 40;
  for (int i = 0; i < 4; ++i) expected[2 + 8 + i] = static_cast<uint8_t>(shifted >> (8 * i));
  EXPECT_EQ(moved, expected);
}
