/*
 * Provides the image format registry: a fixed table of four codec formats, open-dialog
 * descriptions and thumbnails, loading into and saving from a TVxGraphicsDocument. LoadDocument
 * first tries the plug-in exchange file and falls back to the image codecs only when the file is
 * not one. Either path fills Image, Original and Properties and then refreshes the backup. Failure
 * and damage messages are left in Report for the caller. Saving may ask for JPEG quality, lets the
 * tools prepare, strips thumbnail metadata, and writes the image with its metadata and resolution,
 * telling the user in a message box when the write fails.
 */
#include "documents/VxGraphicsFormats.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/VxTypes.h"
#include "documents/VxGraphicsDocument.h"
#include "documents/VxJPEGOptions.h"
#include "framework/VxApplication.h"
#include "framework/VxCursors.h"
#include "framework/VxFileNames.h"
#include "framework/VxText.h"
#include "imaging/VxColour.h"
#include "imaging/codecs/VxImage.h"
#include "plugin/ExchangeFile.h"

namespace {

// The table is built once, on first use. Its order is the order of Count and FormatInfo, and so
// the order of the dialog filters.
const std::array<TVxFileFormatInfo, 4> &FormatTable() {
  static const std::array<TVxFileFormatInfo, 4> table = {{
      {FormatJPEG, QStringLiteral("JPEG"), QStringLiteral("*.jpg;*.jpeg;*.jpe"),
       QStringLiteral(".jpg")},
      {FormatTIFF, QStringLiteral("TIFF"), QStringLiteral("*.tif;*.tiff"), QStringLiteral(".tif")},
      {FormatPNG, QStringLiteral("PNG"), QStringLiteral("*.png"), QStringLiteral(".png")},
      {FormatBMP, QStringLiteral("BMP"), QStringLiteral("*.bmp;*.rle;*.dib"),
       QStringLiteral(".bmp")},
  }};
  return table;
}

// Null for any identifier outside the table, FormatExchange included. Save uses this to refuse
// identifiers it cannot encode.
const char *MimeTypeOf(int32_t format) {
  switch (format) {
    case FormatJPEG:
      return "image/jpeg";
    case FormatTIFF:
      return "image/tiff";
    case FormatPNG:
      return "image/png";
    case FormatBMP:
      return "image/bmp";
    default:
      return nullptr;
  }
}

// Every raw format outside the four cases is reported as FormatExchange.
int32_t FormatOf(TVxRawFormat raw) {
  switch (raw) {
    case TVxRawFormat::Jpeg:
      return FormatJPEG;
    case TVxRawFormat::Tiff:
      return FormatTIFF;
    case TVxRawFormat::Png:
      return FormatPNG;
    case TVxRawFormat::Bmp:
      return FormatBMP;
    default:
      return FormatExchange;
  }
}

std::filesystem::path PathOf(const QString &name) { return FileNameBytes(name).toStdString(); }

// A metadata text item as the file stores it: 8-bit characters up to the
// first zero.
QString ItemText(const TVxImage &image, uint32_t tag) {
  const TVxPropertyItem *item = image.PropertyItem(tag);
  if (item == nullptr) return {};
  // Reading stops at the first zero byte or at the end of the value. For example, the bytes
  // "ABC\0\0" give "ABC", a length of 3.
  const auto end = std::find(item->Value.begin(), item->Value.end(), uint8_t{0});
  return QString::fromLatin1(reinterpret_cast<const char *>(item->Value.data()),
                             static_cast<qsizetype>(end - item->Value.begin()));
}

void ReadMetadata(const TVxImage &image, TVxGraphicsDocumentProperties &properties) {
  // Clearing first keeps items from a previously loaded file out of the bag.
  properties.Clear();
  PropertyItemsToBag(image.PropertyItems(), properties);
  properties.HorizontalResolution = Round(image.HorizontalResolution());
  properties.VerticalResolution = Round(image.VerticalResolution());
}

// The embedded thumbnail describes the image as it was read; a changed image
// must not carry it into the new file.
void RemoveThumbnailItems(TVxCustomProperties &properties) {
  // Identifiers are collected before anything is removed, because removing during the index walk
  // would shift later entries past the loop. The while loop repeats until IndexOf finds none, so
  // duplicate entries go too.
  std::vector<int32_t> thumbnailIds;
  for (int32_t i = 0; i < properties.Count(); ++i) {
    const int32_t id = properties.EntryAt(i)->Identifier;
    if (IsThumbnailPropertyTag(static_cast<uint32_t>(id))) thumbnailIds.push_back(id);
  }
  for (int32_t id : thumbnailIds)
    while (properties.IndexOf(id) >= 0) properties.Remove(id);
}

// Says why a save failed: the system's reason for a failed write.
QString SaveFailure(const QString &name, TVxImageStatus status, const std::error_code &writeError) {
  // Text(5431) remains the reason for every status except a failed write that carries an error
  // code, and running out of memory. In those two cases the system's message is used.
  QString reason = Text(5431);
  if (status == TVxImageStatus::WriteFailed && writeError)
    reason = QString::fromLocal8Bit(writeError.message());
  else if (status == TVxImageStatus::OutOfMemory)
    reason = QString::fromLocal8Bit(std::make_error_code(std::errc::not_enough_memory).message());
  return QString::fromStdU16String(
      FormatLocalized(LocalizedString(5430), {name.toStdU16String(), reason.toStdU16String()}));
}

// Why a file could not be opened, in words a user can act on.
QString LoadFailure(TVxImageStatus status, const QString &name) {
  // Damaged never arrives here, because LoadDocument handles it before calling.
  switch (status) {
    case TVxImageStatus::TooLarge:
      return Text(5923);
    case TVxImageStatus::FileNotFound:
      return Text(5928);
    case TVxImageStatus::NotAFile:
      // The same status gives one message for a directory and another for anything else that is
      // not a regular file.
      return QFileInfo(name).isDir() ? Text(5927) : Text(5929);
    case TVxImageStatus::AccessDenied:
      return Text(5925);
    case TVxImageStatus::UnknownImageFormat:
      return Text(5926);
    case TVxImageStatus::OutOfMemory:
      return Text(5930);
    case TVxImageStatus::Unsupported:
      return Text(5932);
    default:
      return Text(5924);
  }
}

QString DamageMessage(const QString &name, int32_t intactRows, int32_t height) {
  // When every row is intact only the name is reported. Otherwise, for example with height 3000
  // and 2400 intact rows, the message carries "600" and "3000".
  if (intactRows >= height) return FormattedText(5921, name);
  return QString::fromStdU16String(
      FormatLocalized(LocalizedString(5920),
                      {name.toStdU16String(), QString::number(height - intactRows).toStdU16String(),
                       QString::number(height).toStdU16String()}));
}

// Zero or negative resolutions become 96, as after LoadExchangeFile, which sets both to 0. A value
// of 300 stays 300.
float DpiOr96(int32_t dpi) { return dpi > 0 ? static_cast<float>(dpi) : 96.0f; }

}  // namespace

// ---------------------------------------------------------------------------

TVxGraphicsFileInfo::TVxGraphicsFileInfo(const QString &fileName) : TVxFileInfo(fileName) {
  TVxImage image;
  // When the file cannot be loaded, Description is not assigned here.
  if (image.LoadFromFile(PathOf(fileName)) == TVxImageStatus::Ok) Description = Describe(image);
}

QString TVxGraphicsFileInfo::Describe(const TVxImage &image) {
  QString text;
  const char *type = nullptr;
  switch (image.RawFormat()) {
    case TVxRawFormat::Bmp:
      type = "BMP";
      break;
    case TVxRawFormat::Jpeg:
      type = "JPEG";
      break;
    case TVxRawFormat::Png:
      type = "PNG";
      break;
    case TVxRawFormat::Tiff:
      type = "TIFF";
      break;
    default:
      break;
  }
  // The type line appears only for the four known raw formats. The size line is always appended,
  // after a line feed.
  if (type) text = Text(215) + QStringLiteral(": ") + QLatin1String(type);
  text += u'\n' + Text(504) + QStringLiteral(": %1 x %2").arg(image.Width()).arg(image.Height());
  if (image.PropertyItem(306))
    text += u'\n' + Text(519) + QStringLiteral(": ") + ItemText(image, 306);
  // If only tag 272 exists, the line ends with ": " followed by its text and no separating space.
  // The space is added only when tag 271 gave text.
  if (image.PropertyItem(271) || image.PropertyItem(272)) {
    const QString make = ItemText(image, 271);
    text += u'\n' + Text(518) + QStringLiteral(": ") + make;
    if (!make.isEmpty()) text += u' ';
    text += ItemText(image, 272);
  }
  return text;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TVxGraphicsThumbnail> TVxGraphicsThumbnail::Create(const TVxImage &image,
                                                                   int32_t width, int32_t height) {
  // A box with no area yields no thumbnail. The max(…, 1) clamps keep zero dimensions away from
  // FitProportional and GetThumbnail.
  if (width <= 0 || height <= 0) return nullptr;
  const TVxFit fit =
      FitProportional(std::max(image.Width(), 1), std::max(image.Height(), 1), width, height);
  auto thumbnail = std::make_unique<TVxGraphicsThumbnail>();
  if (image.GetThumbnail(std::max(fit.Width, 1), std::max(fit.Height, 1), thumbnail->FPicture) !=
      TVxImageStatus::Ok)
    return nullptr;
  return thumbnail;
}

bool TVxGraphicsThumbnail::Draw(QPainter &target, const TVxRect &box, TVxRect &drawn) const {
  const int32_t w = FPicture.Width, h = FPicture.Height;
  const int32_t left = box.Left + (box.Right - box.Left - w) / 2;
  const int32_t top = box.Top + (box.Bottom - box.Top - h) / 2;
  // Example: box (0,0,100,100) with a 60x40 picture gives left 20, top 30 and drawn (20,30,80,70).
  // A picture larger than the box gets negative offsets and spills out on both sides.
  drawn = {left, top, left + w, top + h};
  if (FPicture.Bits != nullptr) {
    // The QImage wraps FPicture's bytes without copying them, read as 3-byte pixels in blue,
    // green, red order with FPicture's stride.
    const QImage picture(FPicture.Bits, w, h, FPicture.Stride, QImage::Format_BGR888);
    target.drawImage(left, top, picture);
  }
  return true;
}

// ---------------------------------------------------------------------------

int32_t TVxGraphicsFormats::Count() const { return static_cast<int32_t>(FormatTable().size()); }

const TVxFileFormatInfo *TVxGraphicsFormats::FormatInfo(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &FormatTable()[static_cast<size_t>(index)];
}

bool TVxGraphicsFormats::GetFileInfo(const QString &name,
                                     std::unique_ptr<TVxFileInfo> &info) const {
  std::error_code error;
  // Only the file's existence as a regular file is checked here. The decoding happens in the
  // TVxGraphicsFileInfo constructor, so an info object is made even for a file that does not
  // decode.
  if (!std::filesystem::is_regular_file(PathOf(name), error)) return false;
  info = std::make_unique<TVxGraphicsFileInfo>(name);
  return true;
}

bool TVxGraphicsFormats::CreateThumbnail(const QString &name, int32_t width, int32_t height,
                                         std::unique_ptr<TVxThumbnail> &thumbnail) const {
  TVxImage image;
  // On any failure the caller's thumbnail is left unchanged.
  if (image.LoadFromFile(PathOf(name)) != TVxImageStatus::Ok) return false;
  std::unique_ptr<TVxGraphicsThumbnail> made = TVxGraphicsThumbnail::Create(image, width, height);
  if (!made) return false;
  thumbnail = std::move(made);
  return true;
}

// Every identifier is accepted here, although Save still refuses those without a MIME type other
// than FormatExchange.
bool TVxGraphicsFormats::CanSave(int32_t) const { return true; }

bool TVxGraphicsFormats::LoadDocument(TVxDocument &document, const QString &name, int32_t &format) {
  auto *graphics = dynamic_cast<TVxGraphicsDocument *>(&document);
  if (graphics == nullptr) return false;
  TVxWaitCursor wait;
  // Report is reset after the document type check, so neither a failure nor damage from an earlier
  // load is reported for this one.
  Report = {};

  TVxPixelBuffer exchangePixels;
  TExchangeImage exchange;
  switch (ReadExchangeFile(FileNameBytes(name).toStdString(), exchangePixels, exchange)) {
    case TExchangeStatus::Invalid:
      Report.Failure = Text(5924);
      return false;
    case TExchangeStatus::TooLarge:
      Report.Failure = Text(5923);
      return false;
    case TExchangeStatus::Ok:
      // A failure here is reported with the same text as running out of memory, since assigning
      // the pixel buffers is what failed.
      if (!LoadExchangeFile(*graphics, exchangePixels, exchange.Exif)) {
        Report.Failure = Text(5930);
        return false;
      }
      format = FormatExchange;
      // The result of UpdateBackup becomes the load result, so a backup refused for lack of memory
      // fails an otherwise complete load.
      return graphics->UpdateBackup();
    case TExchangeStatus::NotExchange:
      break;
  }

  TVxImage image;
  int32_t intactRows = 0;
  TVxImageStatus status = image.LoadFromFile(PathOf(name));
  // LoadImageFile runs only on a decoded file. Its status replaces the decoder's and may turn Ok
  // into Damaged or OutOfMemory.
  if (status == TVxImageStatus::Ok) status = LoadImageFile(*graphics, image, format, intactRows);
  if (status != TVxImageStatus::Ok && status != TVxImageStatus::Damaged) {
    Report.Failure = LoadFailure(status, name);
    return false;
  }
  // What could be read is worth showing; the user must know it is not the
  // whole photograph before saving anything over it.
  if (status == TVxImageStatus::Damaged)
    Report.Damage = DamageMessage(name, intactRows, image.Height());
  return graphics->UpdateBackup();
}

bool TVxGraphicsFormats::LoadExchangeFile(TVxGraphicsDocument &document, const TVxPixels &image,
                                          const std::vector<uint8_t> &exif) {
  // Both bitmaps receive the same exchange pixels. If either assignment fails, no flag or metadata
  // is changed.
  if (!document.Image.AssignFromBuffer(image) || !document.Original.AssignFromBuffer(image))
    return false;
  document.ReadFromExchangeFile = true;
  document.Properties.Clear();
  // Zero resolutions mean unknown. They become 96 when the image is saved.
  document.Properties.HorizontalResolution = 0;
  document.Properties.VerticalResolution = 0;
  // The host's metadata travels as a bare EXIF block; wrapped in a tiny JPEG
  // it reads like that of any photograph. Unreadable metadata costs nothing
  // but the metadata.
  const std::vector<uint8_t> stream = BuildExifJpegStream(exif);
  TVxImage exifImage;
  if (!stream.empty() &&
      exifImage.LoadFromMemory(stream.data(), stream.size()) == TVxImageStatus::Ok)
    ReadMetadata(exifImage, document.Properties);
  return true;
}

TVxImageStatus TVxGraphicsFormats::LoadImageFile(TVxGraphicsDocument &document,
                                                 const TVxImage &image, int32_t &format,
                                                 int32_t &intactRows) {
  // The image is sized at 24 bits per pixel before reading, whatever the source depth, so
  // ReadPixels always fills that layout.
  if (!document.Image.SetSize(image.Width(), image.Height(), PixelFormat24))
    return TVxImageStatus::OutOfMemory;
  const TVxImageStatus status = image.ReadPixels(*document.Image.Pixels(), &intactRows);
  // Damaged is let through, because the rows counted in intactRows are kept and shown.
  if (status != TVxImageStatus::Ok && status != TVxImageStatus::Damaged) return status;
  // Original copies the pixels just read, damaged rows included, so both bitmaps start out
  // identical.
  if (!document.Original.AssignFromBuffer(*document.Image.Pixels()))
    return TVxImageStatus::OutOfMemory;
  document.ReadFromExchangeFile = false;
  format = FormatOf(image.RawFormat());
  ReadMetadata(image, document.Properties);
  return status;
}

bool TVxGraphicsFormats::SaveDocument(TVxDocument &document, const QString &name, int32_t format) {
  // The only difference from SaveDocumentAsIs is that a JPEG save shows the quality dialog.
  return Save(document, name, format, true);
}

bool TVxGraphicsFormats::SaveDocumentAsIs(TVxDocument &document, const QString &name,
                                          int32_t format) {
  return Save(document, name, format, false);
}

bool TVxGraphicsFormats::Save(TVxDocument &document, const QString &name, int32_t format,
                              bool ask) {
  auto *graphics = dynamic_cast<TVxGraphicsDocument *>(&document);
  if (graphics == nullptr || graphics->ImagePixels() == nullptr) return false;
  // FormatExchange is checked first, because MimeTypeOf returns null for it.
  if (format != FormatExchange && MimeTypeOf(format) == nullptr) return false;

  if (format == FormatJPEG && ask) {
    int quality = JPEGQuality;
    QWidget *parent = Application() ? Application()->MainWindow() : nullptr;
    // Cancelling the dialog aborts the save and leaves JPEGQuality as it was. An accepted value is
    // kept for later saves.
    if (!ExecuteJPEGOptions(quality, parent)) return false;
    JPEGQuality = quality;
  }

  TVxWaitCursor wait;
  // The tools are told before any encoding, so what they do in BeforeSave is part of the written
  // file.
  graphics->BeforeSave();
  if (format == FormatExchange)
    return WriteExchangeFile(name.toStdString(), *graphics->ImagePixels());
  return SaveImageFile(*graphics, name, format);
}

bool TVxGraphicsFormats::SaveImageFile(TVxGraphicsDocument &document, const QString &name,
                                       int32_t format) {
  // The thumbnail items are removed from the document's own properties, not from a copy, so they
  // stay gone after the save.
  RemoveThumbnailItems(document.Properties);
  TVxSaveOptions options;
  if (format == FormatJPEG) options.Quality = JPEGQuality;
  options.DpiX = DpiOr96(document.Properties.HorizontalResolution);
  options.DpiY = DpiOr96(document.Properties.VerticalResolution);
  options.Items = PropertyItemsFromBag(document.Properties);
  std::error_code writeError;
  const TVxImageStatus status =
      SaveImage(*document.ImagePixels(), PathOf(name), MimeTypeOf(format), options, &writeError);
  if (status == TVxImageStatus::Ok) return true;
  // Whatever the user had on the disk is still there; the retouching is
  // only in this window, and the user must know that before going on.
  if (Application())
    Application()->MessageBox(SaveFailure(name, status, writeError), MbOk | MbIconError);
  return false;
}
