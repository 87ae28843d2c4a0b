#pragma once
// A recovery copy: the working image of a document with unsaved changes,
// its original and what is needed to reopen it as the same document, in one
// file that a later start of the program can offer back. The pixels are
// compressed as they are (zstd), which is far quicker than an image encoder
// and keeps them exactly.

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "imaging/VxPixels.h"

// The snapshot a copy is made from is taken a slice of rows at a time, one
// slice per turn of the event loop, so that the window never waits for a
// whole photo to be copied: this many bytes at most per slice.
constexpr int64_t RecoverySliceBytes = 4 << 20;

struct TVxRecoveryInfo {
  // The file the document was read from or last saved to; empty when it
  // never had one.
  std::string DocumentPath;
  // The document's file format identifier.
  int32_t DocumentFormat = 0;
  // Seconds since the epoch when the copy was made.
  int64_t SavedAt = 0;
  int32_t PixelFormat = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // Zero when the copy holds no original.
  int32_t OriginalWidth = 0;
  int32_t OriginalHeight = 0;
};

// Writes info with image and original (may be null) to path, through a
// temporary file renamed over it; the file gets only its owner's permissions.
// Returns the system's reason on failure, when path is left as it was.
std::error_code WriteRecoveryCopy(const std::filesystem::path &path, const TVxRecoveryInfo &info,
                                  const TVxPixels &image, const TVxPixels *original);

// Reads the description at the start of a copy; false with why (in English,
// for a log) when the file is not a recovery copy or its description is
// damaged or claims more than an image may hold.
bool ReadRecoveryInfo(const std::filesystem::path &path, TVxRecoveryInfo &info, std::string &why);

// Reads a whole copy: the image and (when the copy holds one) the original,
// each exactly as written. False with why when anything is missing, damaged
// or refused memory; the buffers are then empty.
bool ReadRecoveryCopy(const std::filesystem::path &path, TVxRecoveryInfo &info,
                      TVxPixelBuffer &image, TVxPixelBuffer &original, std::string &why);
