/*
 * Writes and reads a recovery-copy file laid out as a fixed 64-byte header, the document path's
 * bytes, one zstd frame holding the image's rows and, when there is an original, a second frame
 * holding its rows. Writing builds the whole file in memory, copies the header in last once the
 * frame sizes are known, and passes the bytes to platform::ReplaceFile. Reading checks the header
 * and path length before allocating anything, then decompresses each frame straight into the rows
 * of freshly allocated pixel buffers, and fails unless the frame fills them exactly. The two
 * frames are read back in the order they were written, from one open file.
 */
#include "documents/VxRecoveryCopy.h"

#include <fcntl.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/codecs/VxImage.h"
#include "platform/FileReplace.h"

namespace {

// The copy is read back by the program that wrote it, on the same machine:
// numbers are stored in the machine's own byte order.
constexpr char Magic[8] = {'V', 'X', 'R', 'E', 'C', 'O', 'V', '1'};
// Written into every header and compared on reading, alongside the magic.
constexpr uint32_t HeaderBytes = 64;
// 64 KiB at most, checked when writing and before the path's bytes are allocated when reading.
constexpr uint32_t MaxPathBytes = 1 << 16;
// Quick enough for a copy made while the session ends; photos still shrink.
constexpr int CompressionLevel = 1;
// 1 MiB of compressed data is read and fed to the decompressor at a time.
constexpr size_t ReadChunk = 1 << 20;

// Field sizes add up to exactly 64 bytes (8 + 4 + 4 + 8 + 6 × 4 + 8 + 8), so there is no padding
// and the struct is read and written as raw bytes.
struct THeader {
  char Magic[8];
  uint32_t HeaderBytes;
  uint32_t PathBytes;
  int64_t SavedAt;
  int32_t DocumentFormat;
  int32_t PixelFormat;
  int32_t Width, Height;
  int32_t OriginalWidth, OriginalHeight;
  uint64_t ImageFrameBytes;
  uint64_t OriginalFrameBytes;
};
static_assert(sizeof(THeader) == HeaderBytes);

// Bytes of pixels in one row, without the stride's padding, computed in size_t so wide rows do not
// overflow int.
size_t RowBytes(const TVxPixels &pixels) {
  return static_cast<size_t>(pixels.Width) * static_cast<size_t>(pixels.BytesPerPixel);
}

// One zstd frame of the rows of pixels, without row padding, appended to out.
bool AppendFrame(const TVxPixels &pixels, std::vector<uint8_t> &out, uint64_t &frameBytes) {
  // The context is freed on every return, including the failures.
  const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(),
                                                                     ZSTD_freeCCtx);
  if (!context) return false;
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, CompressionLevel);
  // The frame carries a checksum, which the decompressor checks when it reaches the end of the
  // frame.
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1);
  // Both cores while the session ends; a library without threads ignores it.
  ZSTD_CCtx_setParameter(context.get(), ZSTD_c_nbWorkers, 2);
  const size_t rowBytes = RowBytes(pixels);
  // The frame records its content size, and the compressor fails if the rows fed to it add up to
  // anything else.
  ZSTD_CCtx_setPledgedSrcSize(context.get(), rowBytes * static_cast<size_t>(pixels.Height));
  const size_t start = out.size();
  // Grows out by one recommended output chunk and points a buffer at that tail; the buffer is
  // taken fresh on each call because resizing may move the vector's data.
  const auto room = [&]() -> ZSTD_outBuffer {
    const size_t used = out.size();
    out.resize(used + ZSTD_CStreamOutSize());
    return {out.data() + used, ZSTD_CStreamOutSize(), 0};
  };
  // Height + 1 passes: rows 0 ... Height - 1 are fed with continue, and the extra pass feeds
  // nothing with end to flush the frame; for Height 2 that is rows 0 and 1, then the flush at y =
  // 2.
  for (int32_t y = 0; y <= pixels.Height; ++y) {
    const bool last = y == pixels.Height;
    ZSTD_inBuffer in{last ? nullptr : pixels.Bits + static_cast<ptrdiff_t>(y) * pixels.Stride,
                     last ? 0 : rowBytes, 0};
    for (;;) {
      const size_t before = out.size();
      ZSTD_outBuffer buffer = room();
      const size_t left =
          ZSTD_compressStream2(context.get(), &buffer, &in, last ? ZSTD_e_end : ZSTD_e_continue);
      if (ZSTD_isError(left)) return false;
      // Trims the spare room back to what zstd actually wrote.
      out.resize(before + buffer.pos);
      // A row is done once all of its input is consumed; the flush is done once zstd reports
      // nothing left to write.
      if (last ? left == 0 : in.pos == in.size) break;
    }
  }
  frameBytes = out.size() - start;
  return true;
}

// The product is taken in 64 bits: 50000 × 50000 would overflow a 32-bit int.
bool SizeAllowed(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= VxMaxImageSide && height <= VxMaxImageSide &&
         int64_t{width} * height <= VxMaxImagePixels;
}

// Closes the descriptor when the reader leaves scope, on success or failure.
struct TFile {
  int Fd = -1;
  ~TFile() {
    if (Fd >= 0) close(Fd);
  }
};

// Loops over partial reads and retries a read interrupted by a signal; end of file before size
// bytes counts as failure.
bool ReadExactly(int fd, void *data, size_t size) {
  auto *bytes = static_cast<uint8_t *>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool ReadHeader(int fd, TVxRecoveryInfo &info, THeader &header, std::string &why) {
  if (!ReadExactly(fd, &header, sizeof header) ||
      std::memcmp(header.Magic, Magic, sizeof Magic) != 0 || header.HeaderBytes != HeaderBytes) {
    why = "not a recovery copy";
    return false;
  }
  // Checked before the path's string is allocated, so a damaged length cannot ask for a huge
  // buffer.
  if (header.PathBytes > MaxPathBytes) {
    why = "the file name it records is too long";
    return false;
  }
  // Only these two pixel formats are accepted; any other value gives 0 and is refused below.
  const int32_t bytesPerPixel =
      header.PixelFormat == PixelFormat24 || header.PixelFormat == PixelFormat32Alpha
          ? BytesPerPixelOf(header.PixelFormat)
          : 0;
  // An original exists when either side is nonzero, and then both sides must pass; width 0 with
  // height 5 is refused as damaged, as are recorded original frame bytes without an original.
  const bool original = header.OriginalWidth != 0 || header.OriginalHeight != 0;
  if (bytesPerPixel == 0 || !SizeAllowed(header.Width, header.Height) ||
      (original && !SizeAllowed(header.OriginalWidth, header.OriginalHeight)) ||
      (!original && header.OriginalFrameBytes != 0)) {
    why = "its description of the image is damaged";
    return false;
  }
  std::string path(header.PathBytes, '\0');
  if (!ReadExactly(fd, path.data(), path.size())) {
    why = "the file is cut short";
    return false;
  }
  // The frame sizes stay in header for the caller; info carries only the description.
  info = {.DocumentPath = std::move(path),
          .DocumentFormat = header.DocumentFormat,
          .SavedAt = header.SavedAt,
          .PixelFormat = header.PixelFormat,
          .Width = header.Width,
          .Height = header.Height,
          .OriginalWidth = header.OriginalWidth,
          .OriginalHeight = header.OriginalHeight};
  return true;
}

// Reads a frame of frameBytes from fd into pixels (already allocated), which
// it must fill exactly.
bool ReadFrame(int fd, uint64_t frameBytes, TVxPixelBuffer &pixels) {
  const std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(),
                                                                     ZSTD_freeDCtx);
  if (!context) return false;
  std::vector<uint8_t> chunk(ReadChunk);
  const size_t rowBytes = RowBytes(pixels);
  int32_t row = 0;
  // The first output buffer is the first row; a fresh one is set up each time a row fills.
  ZSTD_outBuffer out{pixels.Bits, rowBytes, 0};
  // Past the last row the frame may still hold its checksum, but no pixel.
  uint8_t beyond = 0;
  // Starting nonzero makes an empty frame (frameBytes 0) fail the final check.
  size_t pending = 1;  // nonzero until the frame is complete
  while (frameBytes > 0) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(frameBytes, chunk.size()));
    if (!ReadExactly(fd, chunk.data(), size)) return false;
    frameBytes -= size;
    ZSTD_inBuffer in{chunk.data(), size, 0};
    while (in.pos < in.size) {
      pending = ZSTD_decompressStream(context.get(), &out, &in);
      if (ZSTD_isError(pending)) return false;
      if (row == pixels.Height) {
        if (out.pos != 0) return false;
      } else if (out.pos == out.size) {
        out = ++row < pixels.Height
                  ? ZSTD_outBuffer{pixels.Bits + static_cast<ptrdiff_t>(row) * pixels.Stride,
                                   rowBytes, 0}
                  : ZSTD_outBuffer{&beyond, 1, 0};
      }
      // Bytes after the end of the frame inside frameBytes are refused rather than ignored.
      if (pending == 0 && in.pos < in.size) return false;
    }
  }
  // Succeeds only when the frame ended and every row was filled; too few pixels leave row below
  // Height.
  return pending == 0 && row == pixels.Height;
}

// Success is judged by the buffer ending up with pixel memory.
bool Allocate(TVxPixelBuffer &pixels, int32_t format, int32_t width, int32_t height) {
  pixels.SetFormatAndBounds(format, {0, 0, width, height});
  return pixels.Bits != nullptr;
}

}  // namespace

// Refuses an image without pixels, an original without pixels or in another format than the image,
// and a path longer than MaxPathBytes, before any work is done.
std::error_code WriteRecoveryCopy(const std::filesystem::path &path, const TVxRecoveryInfo &info,
                                  const TVxPixels &image, const TVxPixels *original) {
  if (!image.Bits || (original && (!original->Bits || original->Format != image.Format)) ||
      info.DocumentPath.size() > MaxPathBytes)
    return std::make_error_code(std::errc::invalid_argument);
  // Frame sizes stay zero here and are filled in by AppendFrame.
  THeader header{};
  std::memcpy(header.Magic, Magic, sizeof Magic);
  header.HeaderBytes = HeaderBytes;
  header.PathBytes = static_cast<uint32_t>(info.DocumentPath.size());
  header.SavedAt = info.SavedAt;
  header.DocumentFormat = info.DocumentFormat;
  header.PixelFormat = image.Format;
  header.Width = image.Width;
  header.Height = image.Height;
  header.OriginalWidth = original ? original->Width : 0;
  header.OriginalHeight = original ? original->Height : 0;
  std::vector<uint8_t> data;
  try {
    // Reserves the header's space at the front; its bytes are copied in once the frame sizes are
    // known.
    data.resize(sizeof header);
    data.insert(data.end(), info.DocumentPath.begin(), info.DocumentPath.end());
    // A compression error is reported as lack of memory too.
    if (!AppendFrame(image, data, header.ImageFrameBytes) ||
        (original && !AppendFrame(*original, data, header.OriginalFrameBytes)))
      return std::make_error_code(std::errc::not_enough_memory);
  } catch (const std::bad_alloc &) {
    return std::make_error_code(std::errc::not_enough_memory);
  }
  // Now the header holds both frame sizes.
  std::memcpy(data.data(), &header, sizeof header);
  // Only its owner may read a copy of the user's photo.
  return platform::ReplaceFile(path, data.data(), data.size(), 0600);
}

// Reads only the header and path, without touching the pixels; an open failure reports the
// system's message as why.
bool ReadRecoveryInfo(const std::filesystem::path &path, TVxRecoveryInfo &info, std::string &why) {
  TFile file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.Fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  THeader header{};
  return ReadHeader(file.Fd, info, header, why);
}

bool ReadRecoveryCopy(const std::filesystem::path &path, TVxRecoveryInfo &info,
                      TVxPixelBuffer &image, TVxPixelBuffer &original, std::string &why) {
  // Cleared first, so the buffers are empty on every failing return.
  image.Clear();
  original.Clear();
  TFile file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.Fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  THeader header{};
  if (!ReadHeader(file.Fd, info, header, why)) return false;
  // The width alone decides, because ReadHeader already required both sides to be zero or both to
  // be valid.
  const bool hasOriginal = header.OriginalWidth != 0;
  if (!Allocate(image, header.PixelFormat, header.Width, header.Height) ||
      (hasOriginal &&
       !Allocate(original, header.PixelFormat, header.OriginalWidth, header.OriginalHeight))) {
    image.Clear();
    original.Clear();
    why = "not enough memory";
    return false;
  }
  // The original's frame follows the image's in the file, so the read continues from where the
  // first frame ended.
  if (!ReadFrame(file.Fd, header.ImageFrameBytes, image) ||
      (hasOriginal && !ReadFrame(file.Fd, header.OriginalFrameBytes, original))) {
    image.Clear();
    original.Clear();
    why = "the pixels are damaged or cut short";
    return false;
  }
  return true;
}
