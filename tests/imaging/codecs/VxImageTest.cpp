/*
 * Tests of the image codec layer. They load the sample portraits and check their Exif and
 * thumbnail items, write items into JPEG, TIFF and PNG and read them back, and round-trip pixels
 * and resolution through each encoder. They also check the statuses for bad parameters, truncated,
 * foreign and oversized input, that a save on a full disk leaves the old file as it was,
 * stride-bound decoding, partial decoding of damaged files, exact-size thumbnails and DrawImage
 * into clipped targets. The helpers at the top look up items by tag, read them as text or 32-bit
 * numbers and build rationals, and the Formats table drives the loops over the encoders.
 */
#include "imaging/codecs/VxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CodecTestSupport.h"
#include "base/VxProperties.h"
#include "imaging/VxResamplers.h"
#include "support/TestSupport.h"

using codectest::DecodeBytes;
using codectest::ReadFileBytes;
using testsupport::SamplePath;

namespace {

// Linear scan that returns the first item with the tag, or nullptr. Callers that dereference the
// result directly, as at the exposure-time check, rely on the tag being present.
const TVxPropertyItem *Find(const TVxPropertyItems &items, uint32_t tag) {
  for (const TVxPropertyItem &item : items)
    if (item.Tag == tag) return &item;
  return nullptr;
}

// A null item becomes "<missing>" so a failed lookup shows in the assertion message instead of
// crashing. The value is cut at its first zero byte, so the stored terminator is not compared.
std::string Text(const TVxPropertyItem *item) {
  if (!item) return "<missing>";
  std::string text(item->Value.begin(), item->Value.end());
  return text.substr(0, text.find('\0'));
}

// Copies the first four bytes in the host's byte order. A null item or a value shorter than four
// bytes yields 0, which fails the comparisons without reading past the data.
uint32_t Long(const TVxPropertyItem *item) {
  uint32_t v = 0;
  if (item && item->Value.size() >= 4) std::memcpy(&v, item->Value.data(), 4);
  return v;
}

// Eight bytes, numerator then denominator, each in host byte order: the same layout the rational
// items are compared against. For example, Rational(28, 5) holds 28 in bytes 0–3 and 5 in bytes
// 4–7.
std::vector<uint8_t> Rational(uint32_t num, uint32_t den) {
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &num, 4);
  std::memcpy(bytes.data() + 4, &den, 4);
  return bytes;
}

// A smooth picture JPEG can keep closely, with a sharp edge to catch misplaced rows.
void FillGradient(TVxPixels &pixels) {
  for (int32_t y = 0; y < pixels.Height; ++y)
    for (int32_t x = 0; x < pixels.Width; ++x) {
      uint8_t *p = pixels.PixelAddress(x, y);
      // Red rises across the row: for a width of 64, x = 63 gives 63 * 255 / 64 = 251.
      p[0] = static_cast<uint8_t>(x * 255 / pixels.Width);
      p[1] = static_cast<uint8_t>(y * 255 / pixels.Height);
      // Blue jumps from 40 to 220 at half height, and this is the sharp edge that misplaced rows
      // would disturb.
      p[2] = y < pixels.Height / 2 ? 40 : 220;
    }
}

// Pairs the MIME name an encoder is chosen by with the format the loaded file must report, and the
// extension used for file names.
struct TFormatCase {
  const char *Mime;
  TVxRawFormat Format;
  const char *Extension;
};
// The loops below skip BMP where metadata is written and treat JPEG as lossy.
const TFormatCase Formats[] = {
    {"image/jpeg", TVxRawFormat::Jpeg, ".jpg"},
    {"image/tiff", TVxRawFormat::Tiff, ".tif"},
    {"image/png", TVxRawFormat::Png, ".png"},
    {"image/bmp", TVxRawFormat::Bmp, ".bmp"},
};

}  // namespace

TEST(ImageMetadata, SampleJpegExifAndThumbnailComeBackAsItems) {
  TVxImage image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("portrait.jpg")), TVxImageStatus::Ok);
  EXPECT_EQ(image.RawFormat(), TVxRawFormat::Jpeg);
  EXPECT_EQ(image.Width(), 512);
  EXPECT_FLOAT_EQ(image.HorizontalResolution(), 300);
  EXPECT_FLOAT_EQ(image.VerticalResolution(), 300);
  const TVxPropertyItems &items = image.PropertyItems();

  // Texts keep their terminating zero, as the length counts it.
  struct TText {
    uint32_t Tag;
    const char *Value;
  };
  for (const TText &t : {TText{0x010F, "Example Camera Co."}, TText{0x0110, "EX-100"},
                         TText{0x0132, "2024:05:17 10:21:33"}, TText{0x013B, "Velora sample"},
                         TText{0x0131, "sample generator"}, TText{0x9003, "2024:05:17 10:21:33"}}) {
    SCOPED_TRACE(t.Tag);
    const TVxPropertyItem *item = Find(items, t.Tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Type, PropertyTypeASCII);
    EXPECT_EQ(Text(item), t.Value);
    // The length counts the terminator, so "EX-100" must have a length of 7.
    EXPECT_EQ(item->Length(), static_cast<int32_t>(std::strlen(t.Value) + 1));
  }
  EXPECT_EQ(Find(items, 0x829A)->Value, Rational(1, 125));  // exposure time, from the Exif IFD
  EXPECT_EQ(Find(items, 0x829D)->Value, Rational(28, 5));   // f-number
  EXPECT_EQ(Find(items, 0x8827)->Type, PropertyTypeShort);
  EXPECT_EQ(Find(items, 0x8769), nullptr) << "offsets into the file are no metadata";

  // The thumbnail IFD's tags are renumbered; its JPEG comes as data with a description.
  EXPECT_EQ(Find(items, 0x5023)->Value, (std::vector<uint8_t>{6, 0}));  // compression: JPEG
  EXPECT_EQ(Find(items, 0x502D)->Value, Rational(72, 1));
  const TVxPropertyItem *data = Find(items, PropertyTagThumbnailData);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Long(Find(items, PropertyTagThumbnailFormat)), 1u);
  EXPECT_EQ(Long(Find(items, PropertyTagThumbnailWidth)), 160u);
  EXPECT_EQ(Long(Find(items, PropertyTagThumbnailHeight)), 160u);
  // The compressed size matches the data item's length, so the item holds the whole embedded JPEG
  // and nothing more.
  EXPECT_EQ(Long(Find(items, PropertyTagThumbnailCompressedSize)),
            static_cast<uint32_t>(data->Length()));
  TVxImage thumbnail;
  // Loading the bytes as an image of their own proves they form a complete file of the size the
  // width and height items state.
  ASSERT_EQ(thumbnail.LoadFromMemory(data->Value.data(), data->Value.size()), TVxImageStatus::Ok);
  EXPECT_EQ(thumbnail.Width(), 160);
  EXPECT_EQ(thumbnail.Height(), 160);
  // Checks IsThumbnailPropertyTag in both directions: every tag from 0x5000 to 0x50FF must count
  // as a thumbnail tag, and no other tag may.
  for (const TVxPropertyItem &item : items) {
    const bool renumbered = item.Tag >= 0x5000 && item.Tag <= 0x50FF;
    EXPECT_EQ(IsThumbnailPropertyTag(item.Tag), renumbered) << item.Tag;
  }
}

TEST(ImageMetadata, ItemsWrittenIntoJpegTiffAndPngReadBackUnchanged) {
  TVxImage sample;
  ASSERT_EQ(sample.LoadFromFile(SamplePath("portrait.jpg")), TVxImageStatus::Ok);
  TVxSaveOptions options;
  options.Items = sample.PropertyItems();  // thumbnail items included: they must be dropped
  // An ASCII value stored with its terminating zero, as the sample's texts are.
  options.Items.push_back({0x0001, PropertyTypeASCII, {'N', 0}});  // GPS latitude reference
  // Three rationals, 52/1, 31/1 and 7/1, concatenated into one 24-byte value.
  options.Items.push_back({0x0002, PropertyTypeRational, [] {
                             std::vector<uint8_t> v;
                             for (uint32_t part : {52u, 31u, 7u}) {
                               const auto r = Rational(part, 1);
                               v.insert(v.end(), r.begin(), r.end());
                             }
                             return v;
                           }()});
  // Four bytes forming two 16-bit values, which are 1 and 2 when read little-endian.
  options.Items.push_back({PropertyTagColorTransferFunction, PropertyTypeShort, {1, 0, 2, 0}});
  options.DpiX = options.DpiY = 300;
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 48, 32});
  testsupport::FillPattern(pixels);
  for (const TFormatCase &f : Formats) {
    // BMP is left out of the metadata loop.
    if (f.Format == TVxRawFormat::Bmp) continue;
    SCOPED_TRACE(f.Mime);
    std::vector<uint8_t> file;
    ASSERT_EQ(EncodeImage(pixels, f.Mime, options, file), TVxImageStatus::Ok);
    TVxImage image;
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), TVxImageStatus::Ok);
    EXPECT_EQ(image.RawFormat(), f.Format);
    const TVxPropertyItems &items = image.PropertyItems();
    for (const TVxPropertyItem &written : options.Items) {
      SCOPED_TRACE(written.Tag);
      const TVxPropertyItem *read = Find(items, written.Tag);
      // In a TIFF the YCbCr tags describe the file's own pixel encoding, which is RGB.
      const bool ycbcr = written.Tag >= 0x0211 && written.Tag <= 0x0214;
      // Thumbnail items were handed to the encoder but must not be written.
      if (IsThumbnailPropertyTag(written.Tag)) {
        EXPECT_EQ(read, nullptr);
      } else if (!(ycbcr && f.Format == TVxRawFormat::Tiff)) {
        ASSERT_NE(read, nullptr);
        // Compares the whole item, so tag, type and bytes must all match what was written.
        EXPECT_EQ(*read, written);
      }
    }
  }
}

TEST(ImageMetadata, ItemsSurviveTheTripThroughAPropertyBag) {
  TVxImage sample;
  ASSERT_EQ(sample.LoadFromFile(SamplePath("portrait.jpg")), TVxImageStatus::Ok);
  TVxGraphicsDocumentProperties bag;
  PropertyItemsToBag(sample.PropertyItems(), bag);
  // One bag entry per item.
  ASSERT_EQ(bag.Count(), static_cast<int32_t>(sample.PropertyItems().size()));
  EXPECT_EQ(bag.EntryAt(0)->Type, sample.PropertyItems()[0].Type);
  // Converting the bag back must give an equal vector, with the order kept.
  EXPECT_EQ(PropertyItemsFromBag(bag), sample.PropertyItems());
}

TEST(ImageRoundTrip, EveryEncoderKeepsPixelsAndResolution) {
  // An odd width exercises row padding; unequal resolutions catch swapped axes.
  TVxPixelBuffer pattern(PixelFormat24, {0, 0, 37, 23}), gradient(PixelFormat24, {0, 0, 64, 48});
  testsupport::FillPattern(pattern);
  FillGradient(gradient);
  for (const TFormatCase &f : Formats) {
    SCOPED_TRACE(f.Mime);
    // JPEG is checked on the smooth gradient, which it can keep closely, and the other formats on
    // the pattern, which they must keep exactly.
    const bool lossy = f.Format == TVxRawFormat::Jpeg;
    const TVxPixels &source = lossy ? gradient : pattern;
    testsupport::TempDir dir;
    const auto path = dir / (std::string("round") + f.Extension);
    TVxSaveOptions options;
    options.DpiX = 150;
    options.DpiY = 200;
    options.Quality = 95;
    ASSERT_EQ(SaveImage(source, path, f.Mime, options), TVxImageStatus::Ok);
    TVxImage image;
    ASSERT_EQ(image.LoadFromFile(path), TVxImageStatus::Ok);
    EXPECT_EQ(image.RawFormat(), f.Format);
    // The 0.05 tolerance allows a small rounding of the stored resolution.
    EXPECT_NEAR(image.HorizontalResolution(), 150, 0.05);
    EXPECT_NEAR(image.VerticalResolution(), 200, 0.05);
    TVxPixelBuffer decoded;
    ASSERT_EQ(codectest::DecodeFile(path, decoded), TVxImageStatus::Ok);
    ASSERT_EQ(decoded.Width, source.Width);
    ASSERT_EQ(decoded.Height, source.Height);
    // The lossy check allows a mean error under 2 levels, while lossless formats must match every
    // channel exactly.
    if (lossy)
      EXPECT_LT(codectest::MeanChannelDifference(decoded, source), 2.0);
    else
      EXPECT_EQ(codectest::MaxChannelDifference(decoded, source), 0);
  }
}

TEST(ImageRoundTrip, JpegQualityChangesTheFileAndUnknownEncodersFail) {
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 64, 64});
  testsupport::FillPattern(pixels);
  std::vector<uint8_t> low, high, file;
  TVxSaveOptions options;
  options.Quality = 10;
  ASSERT_EQ(EncodeImage(pixels, "image/jpeg", options, low), TVxImageStatus::Ok);
  options.Quality = 100;
  ASSERT_EQ(EncodeImage(pixels, "image/jpeg", options, high), TVxImageStatus::Ok);
  // At quality 100 the file must be more than twice the size of the one at quality 10.
  EXPECT_LT(low.size() * 2, high.size());
  options.Quality = 101;
  // Quality above 100 is refused as a parameter error.
  EXPECT_EQ(EncodeImage(pixels, "image/jpeg", options, file), TVxImageStatus::InvalidParameter);
  EXPECT_EQ(EncodeImage(pixels, "image/gif", {}, file), TVxImageStatus::EncoderNotFound);
  // MIME names are matched case-sensitively: the upper-case form finds no encoder.
  EXPECT_EQ(EncodeImage(pixels, "IMAGE/PNG", {}, file), TVxImageStatus::EncoderNotFound);
  TVxPixelBuffer alpha(PixelFormat32Alpha, {0, 0, 4, 4});
  // A 32-bit alpha buffer is refused by the PNG encoder with a parameter error.
  EXPECT_EQ(EncodeImage(alpha, "image/png", {}, file), TVxImageStatus::InvalidParameter);
}

// A retouched photograph saved over itself at a higher quality on a disk
// that has no room for it: the photograph on the disk must survive.
TEST(ImageSave, AFullDiskKeepsThePhotographThatWasThere) {
  // A one-mebibyte file system, small enough to fill quickly.
  testsupport::TinyFileSystem disk(1024 * 1024);
  ASSERT_TRUE(disk.Mounted()) << disk.Why();
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 300, 300});
  testsupport::FillPattern(pixels);
  const auto photo = disk / "portrait.jpg";
  TVxSaveOptions options;
  options.Quality = 50;
  ASSERT_EQ(SaveImage(pixels, photo, "image/jpeg", options), TVxImageStatus::Ok);
  const std::vector<uint8_t> before = ReadFileBytes(photo);
  // After Fill there is no room left for the larger quality-100 file.
  ASSERT_TRUE(disk.Fill());

  options.Quality = 100;
  std::error_code error;
  EXPECT_EQ(SaveImage(pixels, photo, "image/jpeg", options, &error), TVxImageStatus::WriteFailed);
  // The optional error-code out parameter carries the OS error behind WriteFailed, which here must
  // be ENOSPC.
  EXPECT_EQ(error, std::error_code(ENOSPC, std::system_category()));
  // The original bytes must be unchanged, so the save cannot have truncated the existing file
  // first.
  EXPECT_EQ(ReadFileBytes(photo), before);
  // Nothing half-written is left beside it.
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(disk.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the filler and the photo remain, so no temporary file from the failed save is left
  // behind.
  EXPECT_EQ(names, (std::vector<std::string>{".filler", "portrait.jpg"}));
}

TEST(ImageDecode, RowsLandAtTheCallersStrideAndNothingBeyond) {
  TVxImage image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("portrait.png")), TVxImageStatus::Ok);
  // The stride is 13 bytes wider than a row, and the padding is prefilled with 0xA5 so that any
  // write past a row's width shows.
  const int32_t stride = image.Width() * 3 + 13;
  // The 16 extra bytes at the end also catch writes past the last row.
  std::vector<uint8_t> block(static_cast<size_t>(stride) * image.Height() + 16, 0xA5);
  ASSERT_EQ(image.ReadPixels(block.data(), stride), TVxImageStatus::Ok);
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t i = image.Width() * 3; i < stride; ++i)
      ASSERT_EQ(block[y * stride + i], 0xA5) << y;
  // A stride shorter than one row of 24-bit pixels is refused.
  EXPECT_EQ(image.ReadPixels(block.data(), image.Width() * 3 - 1),
            TVxImageStatus::InvalidParameter);

  // The PNG and the JPEG of the sample are one picture.
  TVxPixelBuffer png, jpeg;
  ASSERT_EQ(codectest::DecodeFile(SamplePath("portrait.png"), png), TVxImageStatus::Ok);
  ASSERT_EQ(codectest::DecodeFile(SamplePath("portrait.jpg"), jpeg), TVxImageStatus::Ok);
  EXPECT_LT(codectest::MeanChannelDifference(png, jpeg), 3.0);
}

TEST(ImageDecode, TruncatedDamagedAndForeignFilesFailCleanly) {
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 40, 30});
  testsupport::FillPattern(pixels);
  for (const TFormatCase &f : Formats) {
    SCOPED_TRACE(f.Mime);
    std::vector<uint8_t> file;
    ASSERT_EQ(EncodeImage(pixels, f.Mime, {}, file), TVxImageStatus::Ok);
    // Keeps 2 bytes, 20 bytes, half the file and all but the last 30 bytes. Every cut must fail to
    // decode, though the status may vary.
    for (const size_t keep : {size_t(2), size_t(20), file.size() / 2, file.size() - 30}) {
      SCOPED_TRACE(keep);
      TVxPixelBuffer decoded;
      EXPECT_NE(DecodeBytes({file.begin(), file.begin() + static_cast<ptrdiff_t>(keep)}, decoded),
                TVxImageStatus::Ok);
    }
  }
  TVxImage image;
  EXPECT_EQ(image.LoadFromFile("/nonexistent/photo.jpg"), TVxImageStatus::FileNotFound);
  testsupport::TempDir dir;  // a folder named like a photograph is no photograph
  std::filesystem::create_directory(dir / "folder.jpg");
  // A directory whose name looks like a photograph is reported as NotAFile rather than
  // FileNotFound.
  EXPECT_EQ(image.LoadFromFile(dir / "folder.jpg"), TVxImageStatus::NotAFile);
  // A null pointer with zero size is treated as unrecognised data.
  EXPECT_EQ(image.LoadFromMemory(nullptr, 0), TVxImageStatus::UnknownImageFormat);
  const std::string text = "GIF89a is not ours";
  EXPECT_EQ(image.LoadFromMemory(text.data(), text.size()), TVxImageStatus::UnknownImageFormat);
  // After the failed loads the image holds nothing, and reading pixels from it is a parameter
  // error.
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.ReadPixels(pixels), TVxImageStatus::InvalidParameter);
}

// The position of the first strip offset of a little-endian TIFF's first
// directory, and how many there are.
size_t TiffStripOffsets(const std::vector<uint8_t> &file, uint32_t &count) {
  // Little-endian readers. For bytes 0x10 0x01 at `at`, u16 returns 0x0110, and u32 joins two of
  // these.
  auto u16 = [&](size_t at) { return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // A little-endian TIFF stores the offset of its first directory at byte 4.
  const size_t ifd = u32(4);
  // The directory begins with a 2-byte entry count, followed by 12-byte entries.
  for (uint32_t i = 0; i < u16(ifd); ++i) {
    const size_t entry = ifd + 2 + 12 * i;
    // Tag 273 is StripOffsets, and every other tag is skipped.
    if (u16(entry) != 273) continue;
    count = u32(entry + 4);
    // With a single strip the offset fits in the entry's own value field at entry + 8. Otherwise
    // that field holds the position of the offsets array.
    return count == 1 ? entry + 8 : u32(entry + 8);
  }
  // Without a StripOffsets entry both the position and the count are 0.
  count = 0;
  return 0;
}

// A file that lost part of its data opens with what is left, and says so: how
// many rows from the top are whole, the rest shown grey where nothing of them
// is left. Rows above the damage are those of the intact file.
TEST(ImageDecode, DamagedFilesOpenWithWhatIsLeftAndSaySo) {
  // Noise, so that the data of each row takes its share of the file.
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 64, 256});
  testsupport::FillPattern(pixels);
  // Encodes the noisy pattern with default options.
  auto encode = [&](const char *mime) {
    std::vector<uint8_t> file;
    EXPECT_EQ(EncodeImage(pixels, mime, {}, file), TVxImageStatus::Ok);
    return file;
  };
  // Keeps the first keep bytes and appends end. The file is taken by value, so the original is
  // untouched.
  auto cut = [](std::vector<uint8_t> file, size_t keep, std::vector<uint8_t> end = {}) {
    file.resize(keep);
    file.insert(file.end(), end.begin(), end.end());
    return file;
  };
  const std::vector<uint8_t> jpeg = encode("image/jpeg"), png = encode("image/png"),
                             tiff = encode("image/tiff");
  std::vector<uint8_t> pngBadChecksum = png;
  // Finds the first chunk whose type, 4 bytes after the chunk's start, is IDAT. Its big-endian
  // length is in the 4 bytes before the type.
  for (size_t i = 8; i + 8 < pngBadChecksum.size(); ++i)
    if (std::memcmp(&pngBadChecksum[i + 4], "IDAT", 4) == 0) {
      const size_t length = size_t(pngBadChecksum[i]) << 24 | size_t(pngBadChecksum[i + 1]) << 16 |
                            size_t(pngBadChecksum[i + 2]) << 8 | pngBadChecksum[i + 3];
      // The checksum follows the 4-byte length, the 4-byte type and the data, so it starts at i +
      // 8 + length.
      pngBadChecksum[i + 8 + length] ^= 0xFF;  // the chunk's checksum, not its data
      break;
    }
  std::vector<uint8_t> tiffMissingStrip = tiff;
  uint32_t strips = 0;
  const size_t offsets = TiffStripOffsets(tiffMissingStrip, strips);
  // At least four strips are needed for the fourth offset to exist.
  ASSERT_GE(strips, 4u);
  // Each offset is 4 bytes, so strip index 3 starts 12 bytes into the array.
  for (int b = 0; b < 4; ++b) tiffMissingStrip[offsets + 4 * 3 + b] = 0xF0;  // past the end

  struct TCase {
    const char *Name;
    std::vector<uint8_t> File;
    int32_t MinIntact, MaxIntact;  // whole rows from the top
    bool GreyAtTheBottom;
  };
  // The ranges are loose because where a cut lands depends on the encoder. A PNG with a bad
  // checksum still decodes all 256 rows, yet must report Damaged.
  const TCase cases[] = {
      {"JPEG cut in half, with its end marker", cut(jpeg, jpeg.size() / 2, {0xFF, 0xD9}), 64, 192,
       true},
      {"JPEG cut in half", cut(jpeg, jpeg.size() / 2), 64, 192, true},
      {"PNG cut in its image data", cut(png, png.size() / 2), 32, 224, true},
      {"PNG whose image data fails its checksum", pngBadChecksum, 256, 256, false},
      {"TIFF with a strip past the end of the file", tiffMissingStrip, 1, 200, false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TVxImage image, intactImage;
    ASSERT_EQ(image.LoadFromMemory(c.File.data(), c.File.size()), TVxImageStatus::Ok);
    TVxPixelBuffer decoded(PixelFormat24, {0, 0, 64, 256}), intact(PixelFormat24, {0, 0, 64, 256});
    int32_t intactRows = -1;
    // intactRows starts at -1, so a decoder that does not report the count fails the range checks.
    EXPECT_EQ(image.ReadPixels(decoded, &intactRows), TVxImageStatus::Damaged);
    EXPECT_GE(intactRows, c.MinIntact);
    EXPECT_LE(intactRows, c.MaxIntact);
    // Picks the undamaged encoding of the same format, which the damaged rows are compared
    // against.
    const std::vector<uint8_t> &whole = image.RawFormat() == TVxRawFormat::Jpeg  ? jpeg
                                        : image.RawFormat() == TVxRawFormat::Png ? png
                                                                                 : tiff;
    ASSERT_EQ(intactImage.LoadFromMemory(whole.data(), whole.size()), TVxImageStatus::Ok);
    ASSERT_EQ(intactImage.ReadPixels(intact), TVxImageStatus::Ok);
    // A JPEG's last whole rows may be smoothed with the damaged ones below.
    const int32_t compared = std::max(0, intactRows - 16);
    for (int32_t y = 0; y < compared; ++y)
      ASSERT_EQ(std::memcmp(decoded.PixelAddress(0, y), intact.PixelAddress(0, y), 64 * 3), 0)
          << "row " << y;
    if (!c.GreyAtTheBottom) continue;
    for (int32_t x = 0; x < 64; ++x)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(decoded.PixelAddress(x, 255)[i], 0x80, 1) << x;
  }
}

TEST(ImageDecode, OversizedImagesAreRefusedBeforeAllocating) {
  TVxPixelBuffer small(PixelFormat24, {0, 0, 8, 8});
  testsupport::FillPattern(small);
  // Each header is patched to claim 60000 x 60000 pixels (3.6 G) over the few bytes of an 8 x 8
  // file.
  std::vector<uint8_t> bmp, jpeg;
  ASSERT_EQ(EncodeImage(small, "image/bmp", {}, bmp), TVxImageStatus::Ok);
  // BMP width and height are little-endian at bytes 18 and 22. The bytes 0x60 then 0xEA give
  // 0xEA60, which is 60000.
  for (int i : {18, 22}) {
    bmp[i] = 0x60;
    bmp[i + 1] = 0xEA;
  }
  ASSERT_EQ(EncodeImage(small, "image/jpeg", {}, jpeg), TVxImageStatus::Ok);
  // Finds the baseline frame header 0xFF 0xC0. Its big-endian height starts at i + 5 and its width
  // at i + 7.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xEA;
      jpeg[i + 6] = jpeg[i + 8] = 0x60;
      break;
    }
  for (const auto *file : {&bmp, &jpeg}) {
    TVxImage image;
    EXPECT_EQ(image.LoadFromMemory(file->data(), file->size()), TVxImageStatus::TooLarge);
  }
  // Within the limits, but a few hundred bytes cannot hold 16384 x 16384
  // pixels of any JPEG: refused at once, not after seconds of decoding grey.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Patches the same fields to 0x4000, which is 16384. This size passes the limit, so the
      // check must compare it with the data size and return CorruptImage rather than TooLarge.
      jpeg[i + 5] = jpeg[i + 7] = 0x40;
      jpeg[i + 6] = jpeg[i + 8] = 0x00;
      break;
    }
  TVxImage image;
  EXPECT_EQ(image.LoadFromMemory(jpeg.data(), jpeg.size()), TVxImageStatus::CorruptImage);
}

TEST(ImageThumbnail, ExactSizeFromEveryFormat) {
  TVxPixelBuffer full;
  ASSERT_EQ(codectest::DecodeFile(SamplePath("portrait.png"), full), TVxImageStatus::Ok);
  for (const TFormatCase &f : Formats) {
    SCOPED_TRACE(f.Mime);
    std::vector<uint8_t> file;
    TVxSaveOptions options;
    options.Quality = 90;
    ASSERT_EQ(EncodeImage(full, f.Mime, options, file), TVxImageStatus::Ok);
    TVxImage image;
    ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), TVxImageStatus::Ok);
    TVxPixelBuffer thumbnail;
    // The thumbnail has exactly the requested 100 x 60 pixels for every format, whatever the
    // picture's own proportions.
    ASSERT_EQ(image.GetThumbnail(100, 60, thumbnail), TVxImageStatus::Ok);
    EXPECT_EQ(thumbnail.GetBounds(), (TVxRect{0, 0, 100, 60}));
    EXPECT_EQ(thumbnail.Format, PixelFormat24);
    // A zero width is refused.
    EXPECT_EQ(image.GetThumbnail(0, 60, thumbnail), TVxImageStatus::InvalidParameter);
  }
}

TEST(ImageThumbnail, JpegScaledDecodingLooksLikeTheFullDecode) {
  TVxImage image;
  ASSERT_EQ(image.LoadFromFile(SamplePath("portrait-large.jpg")), TVxImageStatus::Ok);
  TVxPixelBuffer reduced;
  ASSERT_EQ(image.DecodeAtLeast(224, 224, reduced), TVxImageStatus::Ok);
  EXPECT_EQ(reduced.Width, 300);  // 2400 / 8
  // A width of 301 is more than the 1/8 scale's 300, so the next larger scale, 1/4, is chosen and
  // gives 600. DecodeAtLeast picks the smallest reduction that still meets both minimums.
  ASSERT_EQ(image.DecodeAtLeast(301, 200, reduced), TVxImageStatus::Ok);
  EXPECT_EQ(reduced.Width, 600);

  TVxPixelBuffer full, fromFull(PixelFormat24, {0, 0, 224, 224}), thumbnail;
  ASSERT_EQ(codectest::DecodeFile(SamplePath("portrait-large.jpg"), full), TVxImageStatus::Ok);
  // The reference is the full decode resampled to 224 x 224 with Lanczos, which the scaled
  // thumbnail must match within a mean of 3 levels.
  Resample(fromFull, fromFull.GetBounds(), fromFull.GetBounds(), TLanczosResampler(),
           full.GetBounds(), full);
  ASSERT_EQ(image.GetThumbnail(224, 224, thumbnail), TVxImageStatus::Ok);
  EXPECT_LT(codectest::MeanChannelDifference(thumbnail, fromFull), 3.0);
}

TEST(DrawImage, StretchesIntoTheClippedRectangleOfAnyTarget) {
  // Four flat quadrants; drawn at half size each quadrant becomes 8 x 8.
  TVxPixelBuffer picture(PixelFormat24, {0, 0, 32, 32});
  const uint32_t colours[4] = {0x102030, 0xF0E0D0, 0x20C040, 0x8080FF};
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      // Quadrant index: for example, y = 20 and x = 5 give (1) * 2 + 0 = 2, the bottom-left
      // colour.
      const uint32_t c = colours[(y / 16) * 2 + x / 16];
      uint8_t *p = picture.PixelAddress(x, y);
      // The low byte goes first, so for 0x102030 p[0] is 0x30.
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  std::vector<uint8_t> file;
  ASSERT_EQ(EncodeImage(picture, "image/bmp", {}, file), TVxImageStatus::Ok);
  TVxImage image;
  ASSERT_EQ(image.LoadFromMemory(file.data(), file.size()), TVxImageStatus::Ok);

  for (const int32_t format : {PixelFormat24, PixelFormat32Alpha}) {
    SCOPED_TRACE(format);
    // The target starts at (10, 10); the rectangle hangs off its left edge.
    TVxPixelBuffer target(format, {10, 10, 30, 30});
    // 0x55 marks every byte the drawing must leave alone.
    std::memset(target.Bits, 0x55, static_cast<size_t>(target.Stride) * target.Height);
    // The rectangle spans x 6–22 and y 12–28, so the columns left of the target's x = 10 are
    // clipped. The top-left quadrant covers x 6–13 and y 12–19, so (11, 13) lies inside it.
    ASSERT_EQ(DrawImage(image, target, {6, 12, 22, 28}), TVxImageStatus::Ok);
    EXPECT_EQ(testsupport::ColourAt(target, 10, 11), 0x555555u) << "above the rectangle";
    EXPECT_EQ(testsupport::ColourAt(target, 22, 20), 0x555555u) << "right of the rectangle";
    // Lanczos taps reach across the quadrant borders: a level or two of ringing.
    const auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
      return true;
    };
    EXPECT_PRED2(near, testsupport::ColourAt(target, 11, 13), colours[0]);
    EXPECT_PRED2(near, testsupport::ColourAt(target, 20, 13), colours[1]);
    EXPECT_PRED2(near, testsupport::ColourAt(target, 11, 26), colours[2]);
    EXPECT_PRED2(near, testsupport::ColourAt(target, 20, 26), colours[3]);
    if (format == PixelFormat32Alpha) {
      // Drawn pixels get full alpha, while pixels outside the rectangle keep the 0x55 fill.
      EXPECT_EQ(target.PixelAddress(11, 13)[3], 0xFF);
      EXPECT_EQ(target.PixelAddress(10, 11)[3], 0x55);
    }
  }
}
