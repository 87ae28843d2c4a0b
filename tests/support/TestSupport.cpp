/*
 * Test helpers for data paths, throwaway folders, a small size-limited file system and
 * reproducible pixel content. Each TempDir makes a fresh folder, named by process id and a
 * counter, and removes it when destroyed. TinyFileSystem mounts a tmpfs of a given size on its
 * folder Dir in a private mount namespace, so that Fill can drive it to ENOSPC. FillPattern and
 * ColourAt share one byte order: a pixel's bytes 0, 1 and 2 hold the colour's low, middle and high
 * byte. So ColourAt of a filled pixel equals PatternAt at the same place.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testsupport {

std::filesystem::path DataPath(const std::string &relative) {
  return std::filesystem::path(VELORA_TEST_DATA_DIR) / relative;
}

std::filesystem::path SamplePath(const std::string &name) {
  return std::filesystem::path(VELORA_SOURCE_DIR) / "samples" / name;
}

TempDir::TempDir() {
  // The atomic counter gives each folder of this process its own name; the pid keeps concurrent
  // test programs apart.
  static std::atomic<int> counter{0};
  // The temporary folder as the test program found it: tests point TMPDIR
  // into their own folders (for the programs they start), and a later
  // test's folder must not land inside an earlier one's, gone by then.
  static const std::filesystem::path base = std::filesystem::temp_directory_path();
  Dir = base / ("velora-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Clears any leftover of the same name before creating the folder afresh.
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(Dir, ignored);
}

TinyFileSystem::TinyFileSystem(size_t bytes) {
  // The mount stays inside this process: its namespace is a private copy.
  if (unshare(CLONE_NEWNS) != 0) {
    FWhy = std::string("unshare: ") + std::strerror(errno);
    return;
  }
  // Marks every mount recursively private, so the tmpfs mounted next does not propagate out of
  // this namespace.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    FWhy = std::string("private mounts: ") + std::strerror(errno);
    return;
  }
  // For bytes 65536 the options are "size=65536,mode=0777", letting any user write into the mount.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", Dir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    FWhy = std::string("mount tmpfs: ") + std::strerror(errno);
    return;
  }
  FMounted = true;
}

TinyFileSystem::~TinyFileSystem() {
  // A lazy detach still unmounts while files inside remain open.
  if (FMounted) umount2(Dir.Path().c_str(), MNT_DETACH);
}

bool TinyFileSystem::Fill() {
  const std::string name = (Dir / ".filler").string();
  // O_APPEND makes a repeated Fill continue at the end of the same filler file.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::vector<char> block(4096, 'f');
  // Whole blocks first, then single bytes into the last block's rest.
  for (size_t size : {block.size(), size_t{1}})
    while (write(fd, block.data(), size) > 0) {
    }
  // errno comes from the last failed write; only a lack of space counts as full.
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

// Mixes x, y and seed into a 24-bit value; equal inputs always give the same colour, so a test can
// recompute what a pixel should hold.
uint32_t PatternAt(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h =
      static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ seed;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h & 0xFFFFFFu;
}

void FillImage(TVxLTBitmap &bitmap, int32_t width, int32_t height, uint32_t seed) {
  // Each channel byte wraps modulo 256 when cast, so large coordinates simply cycle.
  bitmap.SetSize(width, height, PixelFormat24);
  TVxPixels &pixels = *bitmap.Pixels();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < 3; ++c)
        pixels.PixelAddress(x, y)[c] =
            static_cast<uint8_t>(seed * 31u + static_cast<uint32_t>(x * 7 + y * 13 + c * 101));
}

void FillPattern(TVxPixels &pixels, uint32_t seed) {
  // Loops over absolute coordinates from Left and Top, so a sub-region gets the same colours those
  // places have in the whole image.
  for (int32_t y = pixels.Top; y < pixels.Top + pixels.Height; ++y)
    for (int32_t x = pixels.Left; x < pixels.Left + pixels.Width; ++x) {
      uint8_t *p = pixels.PixelAddress(x, y);
      const uint32_t c = PatternAt(x, y, seed);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
      // Bytes past the third, such as the fourth of a four-byte pixel, are set to 0xFF.
      for (int32_t i = 3; i < pixels.BytesPerPixel; ++i) p[i] = 0xFF;
    }
}

uint32_t ColourAt(const TVxPixels &pixels, int32_t x, int32_t y) {
  const uint8_t *p = pixels.PixelAddress(x, y);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16;
}

std::vector<uint8_t> PixelBytes(const TVxPixels &pixels) {
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < pixels.Height; ++y) {
    // Each row adds Width*3 bytes from the region's left edge; a 4 by 2 region gives 24 bytes.
    const uint8_t *row = pixels.PixelAddress(pixels.Left, pixels.Top + y);
    bytes.insert(bytes.end(), row, row + static_cast<ptrdiff_t>(pixels.Width) * 3);
  }
  return bytes;
}

}  // namespace testsupport
