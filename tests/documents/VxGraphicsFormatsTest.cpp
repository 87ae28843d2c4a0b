/*
 * Tests the graphics format table: its four entries and filter lists, round trips through JPEG,
 * TIFF, PNG and BMP that compare pixels, resolution and metadata, the JPEG quality window, file
 * descriptions, thumbnails, and the plug-in exchange file. The fixture answers message boxes and
 * the JPEG options window on its own, and its Load and Save wrappers check after every call that
 * no override cursor is left set. THostFile builds exchange files byte by byte: a "PSPF" tag,
 * eight little-endian 32-bit header values, the rows, then an optional tail. ExifOf lifts the EXIF
 * block out of a JPEG so a tail can carry real metadata.
 */
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "documents/VxGraphicsDocument.h"
#include "documents/VxGraphicsFormats.h"
#include "documents/VxJPEGOptions.h"
#include "imaging/codecs/VxImage.h"
#include "plugin/ExchangeFile.h"
#include "settings/VxLocalizer.h"
#include "support/UiFixture.h"

namespace {

using testsupport::PixelBytes;
using testsupport::SamplePath;

// Bridges std::filesystem paths to the QString parameters that the format API takes.
QString Q(const std::filesystem::path &path) { return QString::fromStdString(path.string()); }

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, because the
// failed stream's buffer reports end of input at once.
std::vector<uint8_t> ReadAll(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes every byte in one call; a failed write is not reported.
void WriteAll(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The largest and the mean absolute byte difference between two pixel dumps.
struct TDifference {
  int Max = 0;
  double Mean = 0;
};

TDifference Difference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  TDifference d;
  // A size mismatch or empty input yields 256 for both values, which is above any per-byte
  // difference (at most 255), so every tolerance a test sets fails.
  if (a.size() != b.size() || a.empty()) return {256, 256};
  for (size_t i = 0; i < a.size(); ++i) {
    const int delta = std::abs(int(a[i]) - int(b[i]));
    d.Max = std::max(d.Max, delta);
    d.Mean += delta;
  }
  // For example, dumps {10, 20} and {10, 24} give Max 4 and Mean 4 / 2 = 2.0.
  d.Mean /= double(a.size());
  return d;
}

// Works on a copy. Tests compare the result with its input to show that a bag holds no thumbnail
// items.
TVxPropertyItems WithoutThumbnail(TVxPropertyItems items) {
  std::erase_if(items,
                [](const TVxPropertyItem &item) { return IsThumbnailPropertyTag(item.Tag); });
  return items;
}

// Returns the first item with the tag, or nullptr. The pointer is valid only while items lives.
const TVxPropertyItem *FindItem(const TVxPropertyItems &items, uint32_t tag) {
  for (const TVxPropertyItem &item : items)
    if (item.Tag == tag) return &item;
  return nullptr;
}

// What a host writes: its own stride and plane count, red first in each pixel.
struct THostFile {
  // Mode defaults to 3. UnreadableFilesFailTheLoad passes 1 to build a "PSPF" file that must not
  // load as an exchange file.
  THostFile(int32_t width, int32_t height, int32_t planes, int32_t stride, int32_t mode = 3)
      : Width(width), Height(height), Planes(planes), Stride(stride), Mode(mode) {}
  int32_t Width, Height, Planes, Stride, Mode;
  std::vector<uint8_t> Tail;

  static uint8_t Value(int32_t x, int32_t y, int32_t plane) {
    // A deterministic byte per position and plane, wrapping modulo 256. For example x=2, y=1,
    // plane 1 gives 14 + 13 + 50 = 77.
    return static_cast<uint8_t>(x * 7 + y * 13 + plane * 50);
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = {'P', 'S', 'P', 'F'};
    // Eight 4-byte values follow the tag, so the rows start at offset 4 + 32 = 36. The round-trip
    // test reads its header back at that layout.
    for (int32_t v : {32, Mode, 5, 6, Width, Height, Stride, Planes})
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    // A header may claim more rows than a test wants to write.
    const int32_t rowCount = std::clamp(Height, 0, 64);
    // The rows start as 0xEE, so padding bytes past Width * Planes stay recognisable. A negative
    // Stride counts as 0, and the clamp above means a height of 0x7FFFFFFF writes only 64 rows
    // while a negative height writes none.
    std::vector<uint8_t> rows(size_t(std::max(Stride, 0)) * size_t(rowCount), 0xEE);
    for (int32_t y = 0; y < rowCount; ++y)
      for (int32_t x = 0; x < Width; ++x)
        for (int32_t p = 0; p < Planes && (x + 1) * Planes <= Stride; ++p)
          rows[size_t(y * Stride + x * Planes + p)] = Value(x, y, p);
    out.insert(out.end(), rows.begin(), rows.end());
    // The tail follows the rows directly; the trailer test puts an EXIF block here.
    out.insert(out.end(), Tail.begin(), Tail.end());
    return out;
  }
};

// Reads a little-endian 32-bit value, the reverse of the header encoding in THostFile::Bytes.
int32_t IntAt(const std::vector<uint8_t> &bytes, size_t offset) {
  return static_cast<int32_t>(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                              uint32_t(bytes[offset + 2]) << 16 |
                              uint32_t(bytes[offset + 3]) << 24);
}

// The EXIF block of a JPEG file's APP1 segment, without "Exif\0\0".
std::vector<uint8_t> ExifOf(const std::vector<uint8_t> &jpeg) {
  // The scan starts past the two bytes of the JPEG start marker and looks for an APP1 marker (FF
  // E1) whose payload begins with "Exif". The i + 10 bound keeps the marker, length and identifier
  // in range.
  for (size_t i = 2; i + 10 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xE1 &&
        std::equal(jpeg.begin() + long(i) + 4, jpeg.begin() + long(i) + 8, "Exif")) {
      // The segment length is big-endian and counts its own two bytes, so the payload ends at i +
      // 2 + length. Starting at i + 10 skips the marker, the length and the six identifier bytes.
      const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
      return {jpeg.begin() + long(i) + 10, jpeg.begin() + long(i) + 2 + long(length)};
    }
  // Without an EXIF segment the result is empty, and the trailer test's size check then fails.
  return {};
}

class GraphicsFormatsTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    uitest::UseProgramLanguages();
    // Every message box gets answer 1, so no test blocks on a modal prompt.
    App->SetMessageBoxAnswerer([](const QString &, const QString &, int) { return 1; });
    // Tests that do not choose a quality answer the JPEG window with 80.
    AnswerJPEG(80);
  }
  void TearDown() override {
    // The answerer is static and captures this, so it is cleared before the fixture goes away.
    TVxJPEGOptionsForm::SetAnswerer(nullptr);
    UiTest::TearDown();
  }

  // The JPEG options window answers OK with this quality; records where it started.
  void AnswerJPEG(int quality) {
    // Each time the window opens, this records the quality it opened with and whether a wait
    // cursor was showing. It then types the chosen quality and presses OK.
    TVxJPEGOptionsForm::SetAnswerer([this, quality](TVxJPEGOptionsForm &form) {
      JPEGStarts.push_back(form.Quality());
      WaitCursorDuringDialog = QGuiApplication::overrideCursor() != nullptr;
      form.QualityEdit->setText(QString::number(quality));
      form.OkButton->click();
    });
  }

  // format is set to 99 first, so the test can see that LoadDocument wrote a real identifier. A
  // failed load returns nullptr.
  std::unique_ptr<TVxGraphicsDocument> Load(const std::filesystem::path &path, int32_t &format) {
    auto doc = std::make_unique<TVxGraphicsDocument>(nullptr);
    format = 99;
    const bool loaded = Formats.LoadDocument(*doc, Q(path), format);
    // Checked on success and on failure alike: the loader must restore the cursor on every path.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "hourglass left behind";
    return loaded ? std::move(doc) : nullptr;
  }

  bool Save(TVxGraphicsDocument &doc, const std::filesystem::path &path, int32_t format) {
    const bool saved = Formats.SaveDocument(doc, Q(path), format);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "hourglass left behind";
    return saved;
  }

  // A fresh format table for each test, so a remembered JPEG quality does not carry over.
  TVxGraphicsFormats Formats;
  // The qualities the JPEG window opened with, one per showing.
  std::vector<int> JPEGStarts;
  bool WaitCursorDuringDialog = false;
};

// Identifiers equal table positions 0 to 3, and any other index gives nullptr. The open list adds
// two entries after the formats: one mask joining every format's mask, then "*.*". FilterText
// joins entries as "Description (Mask)|Mask|".
TEST_F(GraphicsFormatsTest, TheTableAndItsLists) {
  ASSERT_EQ(Formats.Count(), 4);
  const char *expected[][3] = {{"JPEG", "*.jpg;*.jpeg;*.jpe", ".jpg"},
                               {"TIFF", "*.tif;*.tiff", ".tif"},
                               {"PNG", "*.png", ".png"},
                               {"BMP", "*.bmp;*.rle;*.dib", ".bmp"}};
  for (int32_t i = 0; i < 4; ++i) {
    const TVxFileFormatInfo *info = Formats.FormatInfo(i);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Identifier, i);
    EXPECT_EQ(info->Description, expected[i][0]);
    EXPECT_EQ(info->Mask, expected[i][1]);
    EXPECT_EQ(info->Extension, expected[i][2]);
    EXPECT_TRUE(Formats.CanSave(i));
  }
  EXPECT_EQ(Formats.FormatInfo(4), nullptr);
  EXPECT_EQ(Formats.FormatInfo(-1), nullptr);

  TVxFileFormatArray writable, open;
  Formats.GetWritableFormats(writable);
  Formats.GetOpenFormats(open);
  EXPECT_EQ(writable.size(), 4u);
  ASSERT_EQ(open.size(), 6u);
  EXPECT_EQ(open[4].Mask, "*.jpg;*.jpeg;*.jpe;*.tif;*.tiff;*.png;*.bmp;*.rle;*.dib");
  EXPECT_EQ(open[5].Mask, "*.*");
  EXPECT_TRUE(TVxFileFormats::FilterText(writable).startsWith(
      "JPEG (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|TIFF"));
}

TEST_F(GraphicsFormatsTest, EachFormatKeepsPixelsResolutionAndMetadata) {
  testsupport::TempDir dir;
  int32_t format = 0;
  auto portrait = Load(SamplePath("portrait.jpg"), format);
  ASSERT_TRUE(portrait);
  EXPECT_EQ(format, FormatJPEG);
  // Files read from disk are not flagged as exchange files.
  EXPECT_FALSE(portrait->ReadFromExchangeFile);
  EXPECT_EQ(portrait->Properties.HorizontalResolution, 300);
  EXPECT_EQ(portrait->Properties.VerticalResolution, 300);
  // After a load, the image, the original and the backup hold identical pixels.
  ASSERT_EQ(PixelBytes(*portrait->ImagePixels()), PixelBytes(*portrait->OriginalPixels()));
  ASSERT_EQ(PixelBytes(*portrait->ImagePixels()), PixelBytes(portrait->Backup));

  const TVxPropertyItems read = PropertyItemsFromBag(portrait->Properties);
  ASSERT_TRUE(std::any_of(read.begin(), read.end(), [](const TVxPropertyItem &item) {
    return IsThumbnailPropertyTag(item.Tag);
  }));
  // A transfer function sits among the thumbnail tags but belongs to the image.
  const uint16_t transfer[] = {0, 1, 2};
  // kept is taken after this call, so every save below must keep the transfer function even though
  // thumbnail items are stripped.
  portrait->Properties.SetValue(PropertyTagColorTransferFunction, PropertyTypeShort,
                                sizeof transfer, transfer);
  const TVxPropertyItems kept = WithoutThumbnail(PropertyItemsFromBag(portrait->Properties));
  const std::vector<uint8_t> pixels = PixelBytes(*portrait->ImagePixels());

  struct TCase {
    int32_t Format;
    const char *Name;
    int MaxDifference;
    double MeanDifference;
    bool Metadata;
  };
  // JPEG is lossy and may differ by up to 96 per byte, averaging at most 4.0. BMP carries no
  // metadata, so for BMP only pixels and resolution are checked.
  for (const TCase &c :
       {TCase{FormatJPEG, "a.jpg", 96, 4.0, true}, TCase{FormatTIFF, "a.tif", 0, 0, true},
        TCase{FormatPNG, "a.png", 0, 0, true}, TCase{FormatBMP, "a.bmp", 0, 0, false}}) {
    SCOPED_TRACE(c.Name);
    // Saving strips the thumbnail items from the document's own bag as well as from the file.
    ASSERT_TRUE(Save(*portrait, dir / c.Name, c.Format));
    // The thumbnail is gone from the document too.
    EXPECT_EQ(WithoutThumbnail(PropertyItemsFromBag(portrait->Properties)),
              PropertyItemsFromBag(portrait->Properties));

    auto again = Load(dir / c.Name, format);
    ASSERT_TRUE(again);
    EXPECT_EQ(format, c.Format);
    const TDifference difference = Difference(PixelBytes(*again->ImagePixels()), pixels);
    EXPECT_LE(difference.Max, c.MaxDifference);
    EXPECT_LE(difference.Mean, c.MeanDifference);
    EXPECT_EQ(again->Properties.HorizontalResolution, 300);
    EXPECT_EQ(again->Properties.VerticalResolution, 300);
    if (!c.Metadata) continue;
    const TVxPropertyItems written = PropertyItemsFromBag(again->Properties);
    for (const TVxPropertyItem &item : kept) {
      // An RGB TIFF file has no chroma siting of its own; the library drops it.
      if (c.Format == FormatTIFF && item.Tag == 0x0213) continue;
      // Every non-thumbnail item read from the sample must come back with the same tag and bytes.
      const TVxPropertyItem *found = FindItem(written, item.Tag);
      ASSERT_NE(found, nullptr) << std::hex << "0x" << item.Tag;
      EXPECT_EQ(found->Value, item.Value) << std::hex << item.Tag;
    }
    // The reloaded file carries no thumbnail items either.
    EXPECT_EQ(WithoutThumbnail(written).size(), written.size());
  }
}

TEST_F(GraphicsFormatsTest, ResolutionIsRoundedHalfToEven) {
  testsupport::TempDir dir;
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 4, 3});
  testsupport::FillPattern(pixels);
  struct TCase {
    float DpiX, DpiY;
    int32_t X, Y;
  };
  for (const TCase &c : {TCase{72.5f, 73.5f, 72, 74}, TCase{299.4f, 150.6f, 299, 151}}) {
    TVxSaveOptions options;
    options.DpiX = c.DpiX;
    options.DpiY = c.DpiY;
    ASSERT_EQ(SaveImage(pixels, dir / "r.tif", "image/tiff", options), TVxImageStatus::Ok);
    int32_t format = 0;
    auto doc = Load(dir / "r.tif", format);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Properties.HorizontalResolution, c.X) << c.DpiX;
    EXPECT_EQ(doc->Properties.VerticalResolution, c.Y) << c.DpiY;
  }
}

// Each JPEG save opens the window. The recorded starts {80, 10} show that the second window opened
// with the first answer, and 100 is what the table keeps at the end.
TEST_F(GraphicsFormatsTest, JPEGQualityIsAskedAndRemembered) {
  testsupport::TempDir dir;
  int32_t format = 0;
  auto doc = Load(SamplePath("portrait.jpg"), format);
  ASSERT_TRUE(doc);

  AnswerJPEG(10);
  ASSERT_TRUE(Save(*doc, dir / "low.jpg", FormatJPEG));
  // The wait cursor must not be showing while the window waits for the user.
  EXPECT_FALSE(WaitCursorDuringDialog);
  AnswerJPEG(100);
  ASSERT_TRUE(Save(*doc, dir / "high.jpg", FormatJPEG));
  EXPECT_EQ(JPEGStarts, (std::vector<int>{80, 10}));
  EXPECT_EQ(Formats.JPEGQuality, 100);
  // The chosen quality reaches the encoder.
  EXPECT_LT(std::filesystem::file_size(dir / "low.jpg") * 2,
            std::filesystem::file_size(dir / "high.jpg"));

  // No other format asks.
  ASSERT_TRUE(Save(*doc, dir / "a.png", FormatPNG));
  // The PNG save adds no entry, so the window was not opened.
  EXPECT_EQ(JPEGStarts.size(), 2u);
}

// After Cancel, the existing file keeps its bytes, no new file appears, the thumbnail items stay
// in the document, and the typed 20 is not remembered.
TEST_F(GraphicsFormatsTest, CancellingTheJPEGWindowWritesNothing) {
  testsupport::TempDir dir;
  int32_t format = 0;
  auto doc = Load(SamplePath("portrait.jpg"), format);
  ASSERT_TRUE(doc);
  const std::vector<uint8_t> before = {'o', 'l', 'd'};
  WriteAll(dir / "keep.jpg", before);
  const TVxPropertyItems items = PropertyItemsFromBag(doc->Properties);

  TVxJPEGOptionsForm::SetAnswerer([](TVxJPEGOptionsForm &form) {
    form.QualityEdit->setText("20");
    form.CancelButton->click();
  });
  EXPECT_FALSE(Save(*doc, dir / "keep.jpg", FormatJPEG));
  EXPECT_FALSE(Save(*doc, dir / "new.jpg", FormatJPEG));
  EXPECT_EQ(ReadAll(dir / "keep.jpg"), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.jpg"));
  // Thumbnail items are stripped only by a save that goes ahead.
  EXPECT_EQ(PropertyItemsFromBag(doc->Properties), items);  // thumbnail items still there
  EXPECT_EQ(Formats.JPEGQuality, 80);
}

// A text file with an image extension, a "PSPF" file in mode 1 with one plane, and an absent file
// all fail to load.
TEST_F(GraphicsFormatsTest, UnreadableFilesFailTheLoad) {
  testsupport::TempDir dir;
  WriteAll(dir / "text.jpg", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  // "PSPF" but not an RGB exchange file: read as an ordinary (unknown) file.
  THostFile grey{4, 2, 1, 4, 1};
  WriteAll(dir / "grey.psp", grey.Bytes());
  int32_t format = 0;
  for (const char *name : {"text.jpg", "grey.psp", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Load(dir / name, format));
  }

  // Only image documents load.
  class TOtherDocument : public TVxDocument {
   public:
    // A document of another kind: LoadDocument and SaveDocument both refuse it.
    TOtherDocument() : TVxDocument(nullptr) {}
    QWidget *CreateView() override { return nullptr; }
  } other;
  EXPECT_FALSE(Formats.LoadDocument(other, Q(SamplePath("portrait.png")), format));
  EXPECT_FALSE(Formats.SaveDocument(other, Q(dir / "x.png"), FormatPNG));
}

// Descriptions list the type and dimensions, then the date taken and the camera where the metadata
// has them.
TEST_F(GraphicsFormatsTest, FileDescriptions) {
  testsupport::TempDir dir;
  TVxPixelBuffer pixels(PixelFormat24, {0, 0, 4, 3});
  testsupport::FillPattern(pixels);
  ASSERT_EQ(SaveImage(pixels, dir / "plain.png", "image/png", {}), TVxImageStatus::Ok);
  ASSERT_EQ(SaveImage(pixels, dir / "plain.bmp", "image/bmp", {}), TVxImageStatus::Ok);
  TVxSaveOptions modelOnly;
  const char model[] = "EX-100";
  // Tag 272 in ASCII, with sizeof including the terminating NUL. The TIFF file therefore has a
  // camera line and nothing else.
  modelOnly.Items.push_back(
      {272, PropertyTypeASCII, std::vector<uint8_t>(model, model + sizeof model)});
  ASSERT_EQ(SaveImage(pixels, dir / "model.tif", "image/tiff", modelOnly), TVxImageStatus::Ok);
  WriteAll(dir / "text.png", {'t', 'e', 'x', 't'});

  struct TCase {
    std::filesystem::path Path;
    const char *Description;
  };
  const TCase cases[] = {
      {dir / "plain.png", "Type: PNG\nDimensions: 4 x 3"},
      {dir / "plain.bmp", "Type: BMP\nDimensions: 4 x 3"},
      {dir / "model.tif", "Type: TIFF\nDimensions: 4 x 3\nCamera: EX-100"},
      {SamplePath("portrait.jpg"),
       "Type: JPEG\nDimensions: 512 x 512\nDate taken: 2024:05:17 10:21:33\nCamera: Example Camera "
       "Co. EX-100"},
      {dir / "text.png", ""},  // exists, but nothing to describe
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Path.string());
    std::unique_ptr<TVxFileInfo> info;
    // A file that exists but cannot be read still succeeds with an empty description; an absent
    // file or a folder fails.
    ASSERT_TRUE(Formats.GetFileInfo(Q(c.Path), info));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetDescription(), c.Description);
    EXPECT_EQ(info->FileName, Q(c.Path));
  }
  std::unique_ptr<TVxFileInfo> none;
  EXPECT_FALSE(Formats.GetFileInfo(Q(dir / "missing.png"), none));
  EXPECT_FALSE(Formats.GetFileInfo(Q(dir.Path()), none));  // a folder
}

// A 40 x 10 picture fitted into 20 x 20 keeps its aspect ratio at 20 x 5.
TEST_F(GraphicsFormatsTest, ThumbnailsFitTheirBoxAndDrawCentred) {
  testsupport::TempDir dir;
  TVxPixelBuffer wide(PixelFormat24, {0, 0, 40, 10});
  testsupport::FillPattern(wide);
  ASSERT_EQ(SaveImage(wide, dir / "wide.png", "image/png", {}), TVxImageStatus::Ok);
  std::unique_ptr<TVxThumbnail> thumbnail;
  ASSERT_TRUE(Formats.CreateThumbnail(Q(dir / "wide.png"), 20, 20, thumbnail));
  auto *graphics = dynamic_cast<TVxGraphicsThumbnail *>(thumbnail.get());
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(graphics->Picture().Width, 20);
  EXPECT_EQ(graphics->Picture().Height, 5);

  QImage canvas(31, 31, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  TVxRect drawn;
  // The box {1, 1, 30, 30} is 29 x 29. Left is 1 + (29 - 20) / 2 = 5, with 4.5 truncated, and top
  // is 1 + (29 - 5) / 2 = 13, giving {5, 13, 25, 18}.
  EXPECT_TRUE(thumbnail->Draw(painter, {1, 1, 30, 30}, drawn));
  painter.end();
  EXPECT_EQ(drawn, (TVxRect{5, 13, 25, 18}));  // halves toward zero
  // The column just left of the drawn rectangle stays white, and its top-left pixel is painted.
  EXPECT_EQ(canvas.pixel(4, 15), qRgb(255, 255, 255));
  EXPECT_NE(canvas.pixel(5, 13), qRgb(255, 255, 255));

  // A picture never collapses to nothing.
  TVxPixelBuffer tall(PixelFormat24, {0, 0, 1, 500});
  // 1 x 500 into 50 x 50 scales the width to 0.1, which must stay at 1 pixel rather than 0.
  testsupport::FillPattern(tall);
  ASSERT_EQ(SaveImage(tall, dir / "tall.png", "image/png", {}), TVxImageStatus::Ok);
  ASSERT_TRUE(Formats.CreateThumbnail(Q(dir / "tall.png"), 50, 50, thumbnail));
  EXPECT_EQ(dynamic_cast<TVxGraphicsThumbnail *>(thumbnail.get())->Picture().Width, 1);

  // A one-byte text file and an absent file both fail to give a thumbnail.
  WriteAll(dir / "text.png", {'t'});
  for (const char *name : {"text.png", "missing.png"})
    EXPECT_FALSE(Formats.CreateThumbnail(Q(dir / name), 20, 20, thumbnail)) << name;
}

// --- the plug-in's exchange file --------------------------------------------

TEST_F(GraphicsFormatsTest, ExchangeFilesRoundTrip) {
  // Stride 30 is exactly 10 pixels of 3 bytes, stride 36 adds 6 padding bytes per row, and the
  // 4-plane case checks that the fourth plane is dropped.
  struct TCase {
    const char *What;
    THostFile Host;
  };
  const TCase cases[] = {
      {"3 planes, stride 30", {10, 2, 3, 30}},
      {"3 planes, padded stride", {10, 3, 3, 36}},
      {"4 planes", {5, 3, 4, 20}},
  };
  testsupport::TempDir dir;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    const auto path = dir / "PSPF1.tmp";
    WriteAll(path, c.Host.Bytes());
    int32_t format = 0;
    auto doc = Load(path, format);
    ASSERT_TRUE(doc);
    EXPECT_EQ(format, FormatExchange);
    EXPECT_TRUE(doc->ReadFromExchangeFile);
    ASSERT_EQ(doc->Image.Width(), c.Host.Width);
    ASSERT_EQ(doc->Image.Height(), c.Host.Height);
    for (int32_t y = 0; y < c.Host.Height; ++y)
      for (int32_t x = 0; x < c.Host.Width; ++x) {
        const uint8_t *pixel = doc->ImagePixels()->PixelAddress(x, y);
        // In memory a pixel is blue, green, red, so the host's first plane (red) is byte 2.
        ASSERT_EQ(pixel[2], THostFile::Value(x, y, 0));  // red
        ASSERT_EQ(pixel[1], THostFile::Value(x, y, 1));
        ASSERT_EQ(pixel[0], THostFile::Value(x, y, 2));
      }
    EXPECT_EQ(PixelBytes(*doc->ImagePixels()), PixelBytes(*doc->OriginalPixels()));
    // The file ends right after the rows, so the document has no properties.
    EXPECT_EQ(doc->Properties.Count(), 0);  // exactly the rows: no trailer looked for

    ASSERT_TRUE(Save(*doc, path, FormatExchange));
    const std::vector<uint8_t> back = ReadAll(path);
    // The saved stride rounds 3 bytes per pixel up to a multiple of 4: width 10 gives 30, rounded
    // to 32, and width 5 gives 15, rounded to 16.
    const int32_t stride = (c.Host.Width * 3 + 3) / 4 * 4;
    // The rows, then the result that tells the plug-in they are complete.
    ASSERT_EQ(back.size(), size_t(36 + stride * c.Host.Height + 8));
    EXPECT_EQ(std::string(back.end() - 8, back.end()), std::string("DONE\0\0\0\0", 8));
    // The written header always says mode 3 and three planes, with zeros where the host wrote 5
    // and 6.
    const int32_t header[] = {32, 3, 0, 0, c.Host.Width, c.Host.Height, stride, 3};
    for (size_t i = 0; i < std::size(header); ++i)
      EXPECT_EQ(IntAt(back, 4 + 4 * i), header[i]) << i;
    for (int32_t y = 0; y < c.Host.Height; ++y)
      for (int32_t x = 0; x < c.Host.Width; ++x)
        for (int32_t p = 0; p < 3; ++p)
          ASSERT_EQ(back[size_t(36 + y * stride + x * 3 + p)], THostFile::Value(x, y, p));

    // Read again by the editor, the file gives the same image.
    auto again = Load(path, format);
    // Reloading its own output, the editor reads the same pixels.
    ASSERT_TRUE(again);
    EXPECT_EQ(PixelBytes(*again->ImagePixels()), PixelBytes(*doc->ImagePixels()));
  }
}

TEST_F(GraphicsFormatsTest, ExchangeTrailerBecomesMetadata) {
  testsupport::TempDir dir;
  const std::vector<uint8_t> exif = ExifOf(ReadAll(SamplePath("portrait.jpg")));
  ASSERT_GT(exif.size(), 496u);
  // The trailer is "EXIF", a 4-byte little-endian length, then the EXIF block taken from the
  // sample JPEG.
  THostFile host{4, 2, 3, 12};
  host.Tail = {'E', 'X', 'I', 'F'};
  for (int i = 0; i < 4; ++i) host.Tail.push_back(static_cast<uint8_t>(exif.size() >> (8 * i)));
  host.Tail.insert(host.Tail.end(), exif.begin(), exif.end());
  WriteAll(dir / "exif.tmp", host.Bytes());

  int32_t format = 0;
  auto doc = Load(dir / "exif.tmp", format);
  ASSERT_TRUE(doc);
  EXPECT_EQ(format, FormatExchange);
  // Resolution and camera model come from the trailer's metadata.
  EXPECT_EQ(doc->Properties.HorizontalResolution, 300);
  const TVxPropertyItems items = PropertyItemsFromBag(doc->Properties);
  const TVxPropertyItem *model = FindItem(items, 272);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(std::string(model->Value.begin(), model->Value.end()), std::string("EX-100\0", 7));

  // Metadata that does not parse, or claims more bytes than the file has,
  // costs the metadata only: the host's image still opens.
  std::fill(host.Tail.begin() + 8, host.Tail.end(), uint8_t{0x5A});
  // Every byte after the tag and length becomes 0x5A: the length still fits the file, but the
  // block does not parse.
  WriteAll(dir / "junk.tmp", host.Bytes());
  // One byte short, the declared length now runs past the end of the file.
  host.Tail.resize(host.Tail.size() - 1);
  WriteAll(dir / "long.tmp", host.Bytes());
  for (const char *name : {"junk.tmp", "long.tmp"}) {
    SCOPED_TRACE(name);
    doc = Load(dir / name, format);
    ASSERT_TRUE(doc);
    EXPECT_EQ(format, FormatExchange);
    EXPECT_EQ(doc->Image.Width(), 4);
    // The image opens at its full width, but no property is kept.
    EXPECT_EQ(doc->Properties.Count(), 0);
  }
}

// Each case breaks one rule: rows one byte short, a stride of 29 below 10 * 3, zero width,
// negative height, two planes, and a height of 0x7FFFFFFF when THostFile writes only 64 rows.
TEST_F(GraphicsFormatsTest, MalformedExchangeFilesAreRefused) {
  struct TCase {
    const char *What;
    THostFile Host;
    size_t Cut;  // bytes removed from the end
  };
  const TCase cases[] = {
      {"rows cut short", {10, 4, 3, 30}, 1}, {"stride too small for the planes", {10, 2, 3, 29}, 0},
      {"zero width", {0, 2, 3, 30}, 0},      {"negative height", {10, -2, 3, 30}, 0},
      {"two planes", {10, 2, 2, 30}, 0},     {"height beyond the file", {10, 0x7FFFFFFF, 3, 30}, 0},
  };
  testsupport::TempDir dir;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<uint8_t> bytes = c.Host.Bytes();
    bytes.resize(bytes.size() - c.Cut);
    WriteAll(dir / "bad.tmp", bytes);
    int32_t format = 0;
    EXPECT_FALSE(Load(dir / "bad.tmp", format));
  }
}

}  // namespace
