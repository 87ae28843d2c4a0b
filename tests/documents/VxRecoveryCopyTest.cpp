/*
 * These tests check that a recovery copy written by WriteRecoveryCopy reads back through
 * ReadRecoveryCopy with every pixel and every description field unchanged, and that
 * ReadRecoveryInfo returns the header alone. Damaged files are made by altering bytes of one good
 * copy; each must be refused with a reason and no pixel buffers. A write fault injected through
 * platform::SetWriteFault stands in for a full disk, and the earlier copy must survive it. Each
 * test works in its own temporary folder.
 */
#include "documents/VxRecoveryCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/WriteFault.h"

namespace fs = std::filesystem;

namespace {

class RecoveryCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests out of each other's
    // folders, and clearing first removes anything a crashed run left behind.
    Folder = fs::temp_directory_path() /
             ("velora-recovery-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override {
    // The fault is cleared even when a test fails midway, so later tests do not inherit failing
    // writes.
    platform::SetWriteFault(0);
    fs::remove_all(Folder);
  }
  fs::path Folder;
};

// Every byte distinct enough that a row out of place or a byte lost shows.
void Fill(TVxPixelBuffer &pixels, int32_t format, int32_t width, int32_t height, int seed) {
  pixels.SetFormatAndBounds(format, {0, 0, width, height});
  // Only Width * BytesPerPixel bytes of each row are written, leaving any padding up to Stride
  // untouched.
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width * pixels.BytesPerPixel; ++x)
      pixels.Bits[static_cast<ptrdiff_t>(y) * pixels.Stride + x] =
          static_cast<uint8_t>((x * 7 + y * 13 + seed) ^ (x * y));
}

bool SamePixels(const TVxPixels &a, const TVxPixels &b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Format != b.Format) return false;
  // Rows are compared one at a time over Width * BytesPerPixel bytes, so padding never counts and
  // buffers with different strides can still match.
  for (int32_t y = 0; y < a.Height; ++y)
    if (std::memcmp(a.PixelAddress(0, y), b.PixelAddress(0, y),
                    static_cast<size_t>(a.Width) * a.BytesPerPixel) != 0)
      return false;
  return true;
}

std::vector<char> Bytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path &path, const std::vector<char> &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

TEST_F(RecoveryCopy, GivesBackEveryPixelAndTheDocumentsDescription) {
  struct TCase {
    int32_t Format, Width, Height;
    bool WithOriginal;
  };
  // Odd widths leave row padding, which must neither be stored nor shift rows.
  for (const TCase c :
       {TCase{PixelFormat24, 1, 1, false}, TCase{PixelFormat24, 37, 19, true},
        TCase{PixelFormat32Alpha, 5, 300, true}, TCase{PixelFormat24, 1500, 3, true}}) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
    TVxPixelBuffer image, original;
    Fill(image, c.Format, c.Width, c.Height, 1);
    Fill(original, c.Format, c.Height, c.Width, 2);  // a turned image has a turned original
    const TVxRecoveryInfo info{.DocumentPath = "/photos/Zofia \xC5\xBC\xC3\xB3\xC5\x82w.jpg",
                               .DocumentFormat = 3,
                               .SavedAt = 1'765'000'000};
    const fs::path path = Folder / "copy";
    // WriteRecoveryCopy returns an error value that is false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(WriteRecoveryCopy(path, info, image, c.WithOriginal ? &original : nullptr));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // Only the permission bits are compared, and they must allow the owner alone to read and
    // write.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    TVxRecoveryInfo read;
    TVxPixelBuffer image2, original2;
    std::string why;
    ASSERT_TRUE(ReadRecoveryCopy(path, read, image2, original2, why)) << why;
    EXPECT_EQ(read.DocumentPath, info.DocumentPath);
    EXPECT_EQ(read.DocumentFormat, 3);
    EXPECT_EQ(read.SavedAt, info.SavedAt);
    EXPECT_TRUE(SamePixels(image, image2));
    if (c.WithOriginal)
      EXPECT_TRUE(SamePixels(original, original2));
    else
      EXPECT_EQ(original2.Bits, nullptr);
    TVxRecoveryInfo header;
    ASSERT_TRUE(ReadRecoveryInfo(path, header, why)) << why;
    EXPECT_EQ(header.Width, c.Width);
    // The original was filled with its sides swapped, so in the 37x19 case OriginalWidth is 19,
    // while a copy without an original stores 0.
    EXPECT_EQ(header.OriginalWidth, c.WithOriginal ? c.Height : 0);
  }
}

TEST_F(RecoveryCopy, RefusesDamagedAndLyingFilesWithoutReadingPastThem) {
  TVxPixelBuffer image, original;
  Fill(image, PixelFormat24, 64, 48, 3);
  Fill(original, PixelFormat24, 64, 48, 4);
  const fs::path good = Folder / "good";
  ASSERT_FALSE(WriteRecoveryCopy(good, {.DocumentPath = "a.png"}, image, &original));
  const std::vector<char> bytes = Bytes(good);
  // Copies the first size bytes of value over the file bytes starting at offset at.
  const auto setInt = [](std::vector<char> &b, size_t at, int64_t value, size_t size) {
    std::memcpy(b.data() + at, &value, size);
  };
  struct TCase {
    const char *Name;
    std::function<void(std::vector<char> &)> Damage;
  };
  const TCase cases[] = {
      {"empty", [](std::vector<char> &b) { b.clear(); }},
      {"another file", [](std::vector<char> &b) { b[0] = 'P'; }},
      {"cut in the description", [](std::vector<char> &b) { b.resize(40); }},
      {"cut in the pixels", [](std::vector<char> &b) { b.resize(b.size() / 2); }},
      {"last byte missing", [](std::vector<char> &b) { b.pop_back(); }},
      {"a byte of pixels changed", [](std::vector<char> &b) { b[b.size() - 40] ^= 0x55; }},
      {"huge width", [&](std::vector<char> &b) { setInt(b, 32, 1 << 30, 4); }},
      {"too many pixels",
       [&](std::vector<char> &b) { setInt(b, 32, 200000, 4), setInt(b, 36, 200000, 4); }},
      {"negative height", [&](std::vector<char> &b) { setInt(b, 36, -48, 4); }},
      {"taller than its pixels", [&](std::vector<char> &b) { setInt(b, 36, 49, 4); }},
      {"unknown pixel format", [&](std::vector<char> &b) { setInt(b, 28, 0x7777, 4); }},
      {"path longer than allowed", [&](std::vector<char> &b) { setInt(b, 12, 1 << 30, 4); }},
      {"frame claims the whole disk",
       [&](std::vector<char> &b) { setInt(b, 48, int64_t{1} << 60, 8); }},
      {"frame shorter than said", [&](std::vector<char> &b) { setInt(b, 48, 10, 8); }},
      {"original announced, no frame", [&](std::vector<char> &b) { setInt(b, 56, 0, 8); }},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts again from the good bytes, so the damages never add up.
    std::vector<char> damaged = bytes;
    c.Damage(damaged);
    const fs::path path = Folder / "damaged";
    Put(path, damaged);
    TVxRecoveryInfo info;
    TVxPixelBuffer image2, original2;
    std::string why;
    EXPECT_FALSE(ReadRecoveryCopy(path, info, image2, original2, why));
    // A refusal must explain itself and allocate neither buffer, even when the header read
    // correctly and the damage lies deeper in the file.
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(image2.Bits, nullptr);
    EXPECT_EQ(original2.Bits, nullptr);
  }
}

TEST_F(RecoveryCopy, AFullDiskLeavesThePreviousCopyAsItWas) {
  TVxPixelBuffer first, second;
  Fill(first, PixelFormat24, 20, 10, 5);
  Fill(second, PixelFormat24, 20, 10, 6);
  const fs::path path = Folder / "copy";
  ASSERT_FALSE(WriteRecoveryCopy(path, {}, first, nullptr));
  platform::SetWriteFault(ENOSPC);
  // With the fault set, the write reports no_space_on_device instead of replacing the existing
  // file.
  EXPECT_EQ(WriteRecoveryCopy(path, {}, second, nullptr), std::errc::no_space_on_device);
  platform::SetWriteFault(0);
  TVxRecoveryInfo info;
  TVxPixelBuffer read, original;
  std::string why;
  ASSERT_TRUE(ReadRecoveryCopy(path, info, read, original, why)) << why;
  EXPECT_TRUE(SamePixels(read, first));
  // Nothing of the refused copy is left behind, and no copy appears where
  // there was none.
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder), {}), 1);
  platform::SetWriteFault(ENOSPC);
  // A failed write where no file existed returns a true error value and must not leave a partial
  // file behind.
  EXPECT_TRUE(WriteRecoveryCopy(Folder / "new", {}, second, nullptr));
  EXPECT_FALSE(fs::exists(Folder / "new"));
}

}  // namespace
