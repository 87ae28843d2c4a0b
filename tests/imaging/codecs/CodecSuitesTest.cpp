// The formats' own test suites: valid files decode to their size, invalid ones
// are refused with a status (the sanitizer build catches any overread).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include <tiffio.h>

#include "CodecTestSupport.h"
#include "support/TestSupport.h"

using codectest::DecodeFile;
using testsupport::DataPath;
namespace fs = std::filesystem;

namespace {

// Lists the regular files directly inside one data folder, without descending into subfolders. The
// extension is compared with path::extension(), so it must include the dot, as in ".bmp"; an empty
// extension keeps every file.
std::vector<fs::path> FilesIn(const std::string &folder, const std::string &extension = "") {
  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(DataPath("imaging/codecs/" + folder)))
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
      files.push_back(entry.path());
  // directory_iterator yields entries in no fixed order, so sorting keeps the test runs and their
  // failure traces in the same order every time.
  std::sort(files.begin(), files.end());
  return files;
}

// Binary PBM (P4), PGM (P5) and PPM (P6) as 24-bit rows: the reference pictures
// that come with the TIFF suite.
void ReadPnm(const fs::path &path, TVxPixelBuffer &pixels) {
  // Reads the whole file, then treats it as text so sscanf can parse the header; the header is
  // expected as magic, width, height and, except for P4, a maximum value.
  const std::vector<uint8_t> bytes = codectest::ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  char kind = 0;
  int width = 0, height = 0, maxValue = 1, consumed = 0;
  // text[1] is the digit after 'P'. P4 has no maximum-value field, so it is parsed with one field
  // fewer and expects 3 conversions instead of 4.
  if (text[1] == '4') {
    ASSERT_EQ(std::sscanf(text.c_str(), "P%c %d %d%n", &kind, &width, &height, &consumed), 3);
  } else {
    ASSERT_EQ(
        std::sscanf(text.c_str(), "P%c %d %d %d%n", &kind, &width, &height, &maxValue, &consumed),
        4);
  }
  // %n stored the offset just past the last header number; the +1 skips the single whitespace byte
  // that separates the header from the pixel data.
  const uint8_t *data = bytes.data() + consumed + 1;
  // Every PNM kind is expanded to 24 bits, so the result compares channel by channel with the
  // decoder's 24-bit output.
  pixels.SetFormatAndBounds(PixelFormat24, {0, 0, width, height});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t *p = pixels.PixelAddress(x, y);
      if (kind == '4') {
        // P4 rows are padded to whole bytes, most significant bit first. With width 10, each row
        // takes (10+7)/8 = 2 bytes; x = 9 reads byte 1, shifted right by 7 - 1 = 6.
        const uint8_t bit = (data[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
        // In PBM a set bit is black, so 1 maps to 0 and 0 maps to 255 on all three channels.
        p[0] = p[1] = p[2] = bit ? 0 : 255;
      } else if (kind == '5') {
        // One byte per grey sample is read. maxValue is parsed but not used to rescale.
        p[0] = p[1] = p[2] = data[y * width + x];
      } else {
        // P6 stores red, green, blue; the buffer takes them in reverse, with blue in p[0] and red
        // in p[2].
        const uint8_t *rgb = data + (y * width + x) * 3;
        p[0] = rgb[2];
        p[1] = rgb[1];
        p[2] = rgb[0];
      }
    }
}

}  // namespace

TEST(BmpSuite, GoodFilesDecodeToTheirSize) {
  // Only these files differ from the suite's usual 127 x 64 picture; every other good file is
  // expected at that size.
  const std::map<std::string, std::pair<int, int>> sizes{{"pal8nonsquare.bmp", {127, 32}},
                                                         {"pal8w124.bmp", {124, 61}},
                                                         {"pal8w125.bmp", {125, 62}},
                                                         {"pal8w126.bmp", {126, 63}}};
  for (const fs::path &file : FilesIn("bmp/g", ".bmp")) {
    SCOPED_TRACE(file.filename().string());
    TVxPixelBuffer pixels;
    ASSERT_EQ(DecodeFile(file, pixels), TVxImageStatus::Ok);
    const auto found = sizes.find(file.filename().string());
    // A file missing from the map falls back to {127, 64}.
    const auto [w, h] = found == sizes.end() ? std::pair{127, 64} : found->second;
    EXPECT_EQ(pixels.Width, w);
    EXPECT_EQ(pixels.Height, h);
  }
}

TEST(BmpSuite, LayoutsOfOnePictureDecodeAlike) {
  // Each group stores one picture with the same colours in different layouts:
  // row order, palettes, header versions, RLE, bit fields.
  const std::vector<std::vector<const char *>> groups{
      {"g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp",
       "q/rgb32h52.bmp"},
      {"g/pal8.bmp", "g/pal8-0.bmp", "g/pal8topdown.bmp", "g/pal8rle.bmp", "g/pal8v4.bmp",
       "g/pal8v5.bmp", "g/pal8os2.bmp", "q/pal8os2v2.bmp", "q/pal8oversizepal.bmp"},
      {"g/pal4.bmp", "g/pal4rle.bmp"},
      {"g/rgb16.bmp", "q/rgb16faketrns.bmp"},
  };
  // group[0] is the reference. It is also compared with itself in the inner loop, which only
  // repeats a decode that gives a difference of 0.
  for (const auto &group : groups) {
    TVxPixelBuffer reference;
    ASSERT_EQ(DecodeFile(DataPath(std::string("imaging/codecs/bmp/") + group[0]), reference),
              TVxImageStatus::Ok);
    for (const char *name : group) {
      SCOPED_TRACE(name);
      TVxPixelBuffer pixels;
      ASSERT_EQ(DecodeFile(DataPath(std::string("imaging/codecs/bmp/") + name), pixels),
                TVxImageStatus::Ok);
      EXPECT_EQ(codectest::MaxChannelDifference(pixels, reference), 0);
    }
  }
}

// Any status other than Ok counts as a refusal; the test does not require a particular error.
TEST(BmpSuite, BadFilesAreRefused) {
  for (const fs::path &file : FilesIn("bmp/b", ".bmp")) {
    SCOPED_TRACE(file.filename().string());
    TVxPixelBuffer pixels;
    EXPECT_NE(DecodeFile(file, pixels), TVxImageStatus::Ok);
  }
}

// Each file named in the set must be refused. Every other file in the folder must decode, at the
// suite's standard 127 x 64.
TEST(BmpSuite, QuestionableFilesDecodeOrAreRefusedAsListed) {
  // Compression schemes of other programs (embedded JPEG/PNG, OS/2 Huffman and
  // RLE24) and 64-bit pixels are not ours to decode; the rest is.
  const std::set<std::string> refused{"pal1huffmsb.bmp", "rgb24jpeg.bmp", "rgb24png.bmp",
                                      "rgb24rle24.bmp", "rgba64.bmp"};
  for (const fs::path &file : FilesIn("bmp/q", ".bmp")) {
    SCOPED_TRACE(file.filename().string());
    TVxPixelBuffer pixels;
    const TVxImageStatus status = DecodeFile(file, pixels);
    if (refused.count(file.filename().string())) {
      EXPECT_NE(status, TVxImageStatus::Ok);
    } else {
      ASSERT_EQ(status, TVxImageStatus::Ok);
      EXPECT_EQ(pixels.Width, 127);
      EXPECT_EQ(pixels.Height, 64);
    }
  }
}

TEST(PngSuite, EveryFileDecodesAndGreyStaysGrey) {
  // Names are <kind><interlace><colour type><bit depth>, e.g. basn0g04: grey, 4 bits.
  for (const fs::path &file : FilesIn("png/pngsuite", ".png")) {
    const std::string name = file.stem().string();
    SCOPED_TRACE(name);
    TVxPixelBuffer pixels;
    ASSERT_EQ(DecodeFile(file, pixels), TVxImageStatus::Ok);
    EXPECT_EQ(pixels.Width, 32);
    EXPECT_EQ(pixels.Height, 32);
    // The last four characters of the stem hold the colour type and the depth. For basn0g04 this
    // gives "0g04": type[0] = '0' and substr(2) = "04", so the depth is 4.
    const std::string type = name.substr(name.size() - 4);
    if (type[0] != '0' && type[0] != '4') continue;  // 0: grey, 4: grey and alpha
    // The step for each depth: 1 bit gives 255, 2 bits give 85, 4 bits give 17, and depths of 8 or
    // more give 1, which accepts any value.
    const int depth = std::stoi(type.substr(2));
    // Low grey depths expand to exact multiples of 255 / (2^depth - 1).
    const int step = depth < 8 ? 255 / ((1 << depth) - 1) : 1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint8_t *p = pixels.PixelAddress(x, y);
        // A grey pixel must have equal blue, green and red values.
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
        ASSERT_EQ(p[0] % step, 0) << x << "," << y;
      }
  }
}

TEST(PngSuite, InterlacedFilesMatchTheirProgressiveTwins) {
  // Interlaced files come from two places: the interlaced subfolder, and top-level files whose
  // name starts with 'i'.
  std::vector<fs::path> interlaced = FilesIn("png/pngsuite/interlaced", ".png");
  for (const fs::path &file : FilesIn("png/pngsuite", ".png"))
    if (file.filename().string()[0] == 'i') interlaced.push_back(file);
  // Guards against the loop passing without checking anything because no files were found.
  ASSERT_FALSE(interlaced.empty());
  for (const fs::path &file : interlaced) {
    SCOPED_TRACE(file.filename().string());
    // The twin has the same name with its first character dropped, always looked up in the
    // top-level pngsuite folder, whichever folder the interlaced file came from.
    const fs::path twin =
        DataPath("imaging/codecs/png/pngsuite") / file.filename().string().substr(1);
    TVxPixelBuffer a, b;
    ASSERT_EQ(DecodeFile(file, a), TVxImageStatus::Ok);
    ASSERT_EQ(DecodeFile(twin, b), TVxImageStatus::Ok);
    EXPECT_EQ(codectest::MaxChannelDifference(a, b), 0);
  }
}

TEST(PngSuite, CrashersAndBadPalettesNeverCrash) {
  // Only the file whose ancillary chunks are merely empty is a picture; the
  // others break a checksum or declare chunks far beyond any sane size.
  for (const fs::path &file : FilesIn("png/crashers", ".png")) {
    SCOPED_TRACE(file.filename().string());
    TVxPixelBuffer pixels;
    const TVxImageStatus status = DecodeFile(file, pixels);
    // The two sides must agree: Ok for empty_ancillary_chunks.png, any refusal for every other
    // crasher.
    EXPECT_EQ(status == TVxImageStatus::Ok, file.filename() == "empty_ancillary_chunks.png");
  }
  // Files with bad palettes must still decode.
  for (const fs::path &file : FilesIn("png/badpal", ".png")) {
    SCOPED_TRACE(file.filename().string());
    TVxPixelBuffer pixels;
    EXPECT_EQ(DecodeFile(file, pixels), TVxImageStatus::Ok);
  }
}

TEST(TiffSuite, FilesDecodeToTheirSizeOrAreRefused) {
  struct TCase {
    const char *Name;
    // Width 0 marks a file that must be refused; in that case its height and status are ignored.
    int Width, Height;  // 0: refused
    // Opens, but libtiff could not read all of it.
    TVxImageStatus Status = TVxImageStatus::Ok;
  };
  const TCase cases[] = {
      {"32bpp-None-jpeg.tiff", 162, 20},
      {"32bpp-None.tiff", 162, 20},
      {"custom_dir_EXIF_GPS.tiff", 1, 1},
      {"deflate-last-strip-extra-data.tiff", 500, 500},
      {"logluv-3c-16b.tiff", 1, 1},
      {"lzw-single-strip.tiff", 7795, 3122},
      {"minisblack-1c-16b.tiff", 157, 151},
      {"minisblack-1c-8b.tiff", 157, 151},
      {"minisblack-2c-8b-alpha.tiff", 64, 64},
      {"miniswhite-1c-1b.tiff", 157, 151},
      {"ojpeg_chewey_subsamp21_multi_strip.tiff", 392, 575},
      {"ojpeg_single_strip_no_rowsperstrip.tiff", 234, 213},
      {"ojpeg_zackthecat_subsamp22_single_strip.tiff", 234, 213},
      {"palette-1c-1b.tiff", 157, 151},
      {"palette-1c-4b.tiff", 157, 151},
      {"palette-1c-8b.tiff", 157, 151},
      {"quad-lzw-compat.tiff", 512, 384},
      {"quad-tile.jpg.tiff", 512, 384},
      {"rgb-3c-16b.tiff", 157, 151},
      {"rgb-3c-8b.tiff", 157, 151},
      {"test_float64_predictor2_be_lzw.tif", 0, 0},  // floating-point samples: no picture to show
      {"test_float64_predictor2_le_lzw.tif", 0, 0},
      {"test_ifd_loop_subifd.tif", 1, 1},
      {"test_ifd_loop_to_first.tif", 1, 1},
      {"test_ifd_loop_to_self.tif", 20, 20},
      {"test_two_ifds.tif", 1, 1},
      {"testfax3_bug54_1dnoEOL.tif", 1728, 2320},
      {"testfax3_bug_513.tiff", 32, 2, TVxImageStatus::Damaged},
      {"testfax4.tiff", 2453, 3369},
      {"tiff_with_subifd_chain.tif", 1024, 512},
      {"webp_lossless_rgba_alpha_fully_opaque.tif", 20, 20},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TVxPixelBuffer pixels;
    const TVxImageStatus status =
        DecodeFile(DataPath(std::string("imaging/codecs/tiff/") + c.Name), pixels);
    // For a refused case only the status is checked, because the buffer holds no meaningful size.
    if (c.Width == 0) {
      EXPECT_NE(status, TVxImageStatus::Ok);
      continue;
    }
    // The status must match exactly. testfax3_bug_513.tiff must therefore report Damaged while
    // still giving its 32 x 2 size.
    ASSERT_EQ(status, c.Status);
    EXPECT_EQ(pixels.Width, c.Width);
    EXPECT_EQ(pixels.Height, c.Height);
  }
}

TEST(TiffSuite, PixelsMatchTheSuiteReferencePictures) {
  // Each TIFF is paired with the reference picture that ReadPnm reads in the suite's PNM format.
  for (const auto &[tiff, reference] :
       {std::pair{"rgb-3c-8b.tiff", "rgb-3c-8b.ppm"},
        std::pair{"minisblack-1c-8b.tiff", "minisblack-1c-8b.pgm"},
        std::pair{"miniswhite-1c-1b.tiff", "miniswhite-1c-1b.pbm"}}) {
    SCOPED_TRACE(tiff);
    TVxPixelBuffer decoded, expected;
    ASSERT_EQ(DecodeFile(DataPath(std::string("imaging/codecs/tiff/") + tiff), decoded),
              TVxImageStatus::Ok);
    ReadPnm(DataPath(std::string("imaging/codecs/tiff/") + reference), expected);
    // The sizes are asserted first so that the pixel comparison always runs on buffers of equal
    // size.
    ASSERT_EQ(decoded.Width, expected.Width);
    ASSERT_EQ(decoded.Height, expected.Height);
    EXPECT_EQ(codectest::MaxChannelDifference(decoded, expected), 0);
  }
}

TEST(TiffDecode, RowsComeOutAsStoredWhateverTheOrientationAcrossBands) {
  // The orientation tag is left to the viewer, as for JPEG: turning the pixels
  // as well would turn a saved copy twice. Taller than one band of the decoder;
  // grey level = the row's place in the file, and the first column is brighter.
  testsupport::TempDir dir;
  // With 16 rows per strip, 200 rows make 13 strips: 12 full strips and a last one of 8 rows. Keep
  // Height at 256 or below, because each row stores its index as a byte value.
  constexpr uint32_t Width = 5, Height = 200;
  // This covers all eight TIFF orientation values, from ORIENTATION_TOPLEFT (1) through
  // ORIENTATION_LEFTBOT (8).
  for (uint16_t orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT;
       ++orientation) {
    SCOPED_TRACE(orientation);
    const fs::path path = dir / ("orientation" + std::to_string(orientation) + ".tif");
    TIFF *tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    for (uint32_t row = 0; row < Height; ++row) {
      uint8_t line[Width];
      std::memset(line, static_cast<int>(row), Width);
      // The brighter first column would show up in another column if the decoder mirrored the
      // picture left to right.
      line[0] = 255;
      // TIFFWriteScanline returns 1 on success; the rows are written in order, one per call.
      ASSERT_EQ(TIFFWriteScanline(tiff, line, row, 0), 1);
    }
    // The file is closed before decoding so that the decoder reads a complete file.
    TIFFClose(tiff);
    TVxPixelBuffer pixels;
    ASSERT_EQ(DecodeFile(path, pixels), TVxImageStatus::Ok);
    // A transposing orientation would swap the sides and give a width of 200; the width check
    // catches that.
    ASSERT_EQ(pixels.Width, static_cast<int32_t>(Width));
    for (int32_t y = 0; y < static_cast<int32_t>(Height); ++y) {
      // Channel [1] is green, which carries the grey level. Column 2 must show y, so any vertical
      // flip or reordering of strips makes the check fail.
      ASSERT_EQ(pixels.PixelAddress(2, y)[1], y) << y;
      ASSERT_EQ(pixels.PixelAddress(0, y)[1], 255) << y;
    }
  }
}
