#pragma once
// Many cameras write their maker note as an IFD whose value offsets count from
// the TIFF header of the file, not from the note itself. Such a note stops
// making sense as soon as it moves, and Exiv2 rebuilds only what it decodes.
// Copied as it is and with those offsets shifted by the distance it moved, the
// note keeps every value, decoded by Exiv2 or not.

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/codecs/ImageCodecs.h"

namespace platform {

// The TIFF block of a JPEG's Exif segment or of a TIFF file; empty for anything else.
TByteView ExifTiffBlock(TByteView file);

// Where the note's bytes lie in a TIFF block, counted from its header.
std::optional<uint32_t> NoteOffsetInBlock(TByteView block, const std::vector<uint8_t> &note);

// True when the note, found `offset` bytes after its TIFF header, is an IFD
// (behind a maker's signature or none) whose values all lie inside the note at
// offsets counted from that header.
bool CountsFromTiffHeader(const std::vector<uint8_t> &note, uint32_t offset);

// Where such a note lay when it was written, for a file whose EXIF block
// cannot be searched (PNG keeps it compressed): cameras put the values right
// behind the IFD, so the first of them tells.
std::optional<uint32_t> GuessNoteOffset(const std::vector<uint8_t> &note);

// Shifts the offsets of such a note, its sub-directories and the footer some
// makers add with the note's own place, for a move from `from` to `to`. False,
// and the note unchanged, for a note of any other kind.
bool MoveMakerNote(std::vector<uint8_t> &note, uint32_t from, uint32_t to);

}  // namespace platform
