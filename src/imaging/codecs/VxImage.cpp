/*
 * Implements TVxImage and the free encode, save and draw functions on top of a fixed table of four
 * codecs, each a set of function pointers that probes, reads the header of, decodes and encodes
 * one format. Loading copies the whole file into Bytes, picks the codec whose signature matches,
 * and keeps only the header's size and density. Pixels are decoded later from those same bytes by
 * ReadPixels or DecodeAtLeast, and metadata is parsed on the first PropertyItems call. Every
 * failed load ends in Reset, so IsEmpty is true afterwards and the decode paths refuse to run.
 * Saving looks the codec up by MIME type and encodes fully in memory before the bytes are handed
 * to ReplaceFile.
 */
#include "imaging/codecs/VxImage.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/VxProperties.h"
#include "imaging/VxResamplers.h"
#include "imaging/codecs/ImageCodecs.h"
#include "platform/FileReplace.h"

using platform::TByteView;
using platform::TImageHeader;
using platform::TRowTarget;

namespace platform {

// Zero or negative sides count as corrupt data rather than as too large. The product is formed
// only after both sides have passed the VxMaxImageSide test, because || stops at the first true
// condition.
TVxImageStatus CheckDimensions(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return TVxImageStatus::CorruptImage;
  if (width > VxMaxImageSide || height > VxMaxImageSide || width * height > VxMaxImagePixels)
    return TVxImageStatus::TooLarge;
  return TVxImageStatus::Ok;
}

// Always returns Damaged, so a decoder can end with return DamagedFrom(...). The count is first
// clamped into 0..Height; for example, -5 on a 100-row target becomes 0, and with paintRest all
// 100 rows are then filled with 0x80 in each of their three bytes per pixel.
TVxImageStatus DamagedFrom(const TRowTarget &target, int32_t intactRows, bool paintRest) {
  intactRows = std::clamp(intactRows, 0, target.Height);
  if (paintRest)
    for (int32_t y = intactRows; y < target.Height; ++y)
      std::memset(target.Row(y), 0x80, static_cast<size_t>(target.Width) * 3);
  if (target.IntactRows) *target.IntactRows = intactRows;
  return TVxImageStatus::Damaged;
}

}  // namespace platform

namespace {

constexpr float DefaultDpi = 96.0f;

// A resolution item (RATIONAL, little-endian) as a float; 0 when unusable.
float RationalValue(const TVxPropertyItem *item) {
  // Needs the RATIONAL type and all 8 bytes of numerator and denominator. Anything else yields 0,
  // which UsableDpi turns into 96.
  if (!item || item->Type != PropertyTypeRational || item->Value.size() < 8) return 0;
  uint32_t num = 0, den = 0;
  for (int i = 0; i < 4; ++i) {
    num |= static_cast<uint32_t>(item->Value[i]) << (8 * i);
    den |= static_cast<uint32_t>(item->Value[4 + i]) << (8 * i);
  }
  // A zero denominator gives 0 instead of dividing; for example, 300/1 gives 300.0 and 72/0 gives
  // 0.
  return den ? static_cast<float>(static_cast<double>(num) / den) : 0;
}

float UsableDpi(float dpi) {
  // Only finite values in (0, 1e6] pass. For example, 0, a negative value, NaN, infinity and 2e6
  // all become 96.
  return dpi > 0 && dpi <= 1e6f && std::isfinite(dpi) ? dpi : DefaultDpi;
}

// One row per format: how it is recognised, read, decoded and written, and
// whether its files carry metadata items. Only JPEG decodes at reduced scale and
// only JPEG takes a quality; the other rows ignore those arguments.
struct TCodec {
  TVxRawFormat Format;
  const char *Mime;
  // Decides both whether PropertyItems parses metadata and whether EncodeImage attaches
  // options.Items.
  bool CarriesItems;
  bool (*LooksLike)(TByteView file);
  TVxImageStatus (*ReadHeader)(TByteView file, TImageHeader &header);
  // denominator is the JPEG scale divisor (1, 2, 4 or 8) that DecodeAtLeast chooses; it is 1 for
  // every ReadPixels call.
  TVxImageStatus (*Decode)(TByteView file, int denominator, const TRowTarget &target);
  TVxImageStatus (*Encode)(const TVxPixels &pixels, int quality, float dpiX, float dpiY,
                           std::vector<uint8_t> &file);
};

// In the order the encoders are listed.
const TCodec Codecs[] = {
    {TVxRawFormat::Bmp, "image/bmp", false, platform::LooksLikeBmp, platform::ReadBmpHeader,
     [](TByteView file, int, const TRowTarget &target) {
       // The lambdas fit formats without scaling or quality to the shared signatures by dropping
       // those arguments.
       return platform::DecodeBmp(file, target);
     },
     [](const TVxPixels &pixels, int, float dpiX, float dpiY, std::vector<uint8_t> &file) {
       return platform::EncodeBmp(pixels, dpiX, dpiY, file);
     }},
    {TVxRawFormat::Jpeg, "image/jpeg", true, platform::LooksLikeJpeg, platform::ReadJpegHeader,
     platform::DecodeJpeg, platform::EncodeJpeg},
    {TVxRawFormat::Tiff, "image/tiff", true, platform::LooksLikeTiff, platform::ReadTiffHeader,
     [](TByteView file, int, const TRowTarget &target) {
       return platform::DecodeTiff(file, target);
     },
     [](const TVxPixels &pixels, int, float dpiX, float dpiY, std::vector<uint8_t> &file) {
       return platform::EncodeTiff(pixels, dpiX, dpiY, file);
     }},
    {TVxRawFormat::Png, "image/png", true, platform::LooksLikePng, platform::ReadPngHeader,
     [](TByteView file, int, const TRowTarget &target) {
       return platform::DecodePng(file, target);
     },
     [](const TVxPixels &pixels, int, float dpiX, float dpiY, std::vector<uint8_t> &file) {
       return platform::EncodePng(pixels, dpiX, dpiY, file);
     }},
};

// The signatures do not overlap, so the order of the probes does not matter.
const TCodec *CodecForFile(TByteView file) {
  for (const TCodec &codec : Codecs)
    if (codec.LooksLike(file)) return &codec;
  return nullptr;
}

// Unknown has no row, so this returns null for an empty image. ReadPixels and DecodeAtLeast
// dereference the result only after IsEmpty has ruled that out.
const TCodec *CodecForFormat(TVxRawFormat format) {
  for (const TCodec &codec : Codecs)
    if (codec.Format == format) return &codec;
  return nullptr;
}

// The match is exact and case-sensitive: "image/JPEG" or "image/jpg" finds nothing, and
// EncodeImage then reports EncoderNotFound.
const TCodec *CodecForMime(std::string_view mime) {
  for (const TCodec &codec : Codecs)
    if (mime == codec.Mime) return &codec;
  return nullptr;
}

}  // namespace

bool IsThumbnailPropertyTag(uint32_t tag) {
  return (tag >= PropertyTagThumbnailFormat && tag <= PropertyTagThumbnailCompressedSize) ||
         (tag >= PropertyTagThumbnailData && tag <= PropertyTagThumbnailLast);
}

TVxImage::TVxImage() = default;
TVxImage::~TVxImage() = default;
TVxImage::TVxImage(TVxImage &&) noexcept = default;
TVxImage &TVxImage::operator=(TVxImage &&) noexcept = default;

// shrink_to_fit releases the file's memory, not just its size. Dropping Items makes the next
// PropertyItems call parse again from the new bytes.
void TVxImage::Reset() {
  Bytes.clear();
  Bytes.shrink_to_fit();
  Format = TVxRawFormat::Unknown;
  ImageWidth = ImageHeight = 0;
  DpiX = DpiY = 0;
  Items.reset();
}

TVxImageStatus TVxImage::LoadFromFile(const std::filesystem::path &path) {
  // Starting empty means every early return below leaves IsEmpty true.
  Reset();
  // A folder opens as a stream and throws on the first read; a pipe would
  // never end. Only a file is an image.
  std::error_code error;
  // The error_code overload does not throw. When the status cannot be read, exists reports false
  // and the result is FileNotFound.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return TVxImageStatus::FileNotFound;
  if (!std::filesystem::is_regular_file(status)) return TVxImageStatus::NotAFile;
  std::ifstream in(path, std::ios::binary);
  // When the open fails, access is used to separate a permission problem (EACCES) from everything
  // else, which is reported as FileNotFound.
  if (!in)
    return access(path.c_str(), R_OK) != 0 && errno == EACCES ? TVxImageStatus::AccessDenied
                                                              : TVxImageStatus::FileNotFound;
  try {
    // Reads to the end of the file in one pass. A throw leaves Bytes partly filled, hence the
    // Reset in each handler.
    Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc &) {
    Reset();
    return TVxImageStatus::OutOfMemory;
  } catch (const std::ios_base::failure &) {
    Reset();
    return TVxImageStatus::CorruptImage;
  }
  // bad() marks a read error; the normal end of file sets only eof and fail, so it does not trip
  // this check.
  if (in.bad()) {
    Reset();
    return TVxImageStatus::CorruptImage;
  }
  return ParseHeader();
}

TVxImageStatus TVxImage::LoadFromMemory(const void *data, size_t size) {
  Reset();
  // A null pointer is accepted only with size 0. The bytes are copied, so the caller's buffer is
  // not needed after the call.
  if (!data && size) return TVxImageStatus::InvalidParameter;
  const auto *bytes = static_cast<const uint8_t *>(data);
  Bytes.assign(bytes, bytes + size);
  return ParseHeader();
}

TVxImageStatus TVxImage::ParseHeader() {
  const TByteView view{Bytes.data(), Bytes.size()};
  // Format stays Unknown until the header has been accepted, so a failure at either step leaves
  // the image empty.
  const TCodec *codec = CodecForFile(view);
  if (!codec) {
    Reset();
    return TVxImageStatus::UnknownImageFormat;
  }
  TImageHeader header;
  if (const TVxImageStatus status = codec->ReadHeader(view, header); status != TVxImageStatus::Ok) {
    Reset();
    return status;
  }
  Format = codec->Format;
  ImageWidth = header.Width;
  ImageHeight = header.Height;
  // A header without density leaves 0 here, and ResolutionOf later substitutes an EXIF value or
  // 96.
  DpiX = header.DpiX;
  DpiY = header.DpiY;
  return TVxImageStatus::Ok;
}

float TVxImage::ResolutionOf(float headerDpi, uint32_t exifTag) const {
  // A density from the header wins, and non-JPEG files without one go straight to 96. Only a JPEG
  // without density consults EXIF, which parses the metadata through PropertyItems.
  if (headerDpi > 0 || Format != TVxRawFormat::Jpeg) return UsableDpi(headerDpi);
  // A JPEG without JFIF density may carry its resolution in EXIF (unit 3: centimetres).
  const TVxPropertyItem *unit = PropertyItem(0x0128);
  // For example, an EXIF value of 118/1 with unit 3 gives 118 × 2.54 ≈ 299.7 dpi. Any other unit,
  // or no unit item, leaves the value unscaled.
  const float scale = unit && unit->Value.size() >= 2 && unit->Value[0] == 3 ? 2.54f : 1.0f;
  return UsableDpi(RationalValue(PropertyItem(exifTag)) * scale);
}

float TVxImage::HorizontalResolution() const { return ResolutionOf(DpiX, 0x011A); }
float TVxImage::VerticalResolution() const { return ResolutionOf(DpiY, 0x011B); }

const TVxPropertyItems &TVxImage::PropertyItems() const {
  // Items is mutable so that a const image can fill it once. Later calls return the same vector,
  // and references into it stay valid until Reset.
  if (!Items) {
    Items.emplace();
    // A BMP or an empty image gets an empty list without any parsing.
    if (const TCodec *codec = CodecForFormat(Format); codec && codec->CarriesItems) {
      // Metadata that cannot be read leaves the image without items; its pixels may still be fine.
      if (platform::ReadPropertyItems({Bytes.data(), Bytes.size()}, *Items) != TVxImageStatus::Ok)
        Items->clear();
    }
  }
  return *Items;
}

const TVxPropertyItem *TVxImage::PropertyItem(uint32_t tag) const {
  for (const TVxPropertyItem &item : PropertyItems())
    if (item.Tag == tag) return &item;
  return nullptr;
}

TVxImageStatus TVxImage::ReadPixels(uint8_t *firstRow, int32_t stride, int32_t *intactRows) const {
  if (IsEmpty()) return TVxImageStatus::InvalidParameter;
  // The stride must hold a full row at 3 bytes per pixel; for example, a width of 1000 needs a
  // stride of at least 3000.
  if (!firstRow || stride < ImageWidth * 3) return TVxImageStatus::InvalidParameter;
  // Starts at the full height so that only a decoder reporting Damaged changes it.
  int32_t intact = ImageHeight;
  const TVxImageStatus status = CodecForFormat(Format)->Decode(
      {Bytes.data(), Bytes.size()}, 1, {firstRow, stride, ImageWidth, ImageHeight, &intact});
  // For every status other than Damaged, failures included, the caller sees the full height.
  if (intactRows) *intactRows = status == TVxImageStatus::Damaged ? intact : ImageHeight;
  return status;
}

TVxImageStatus TVxImage::ReadPixels(const TVxPixels &target, int32_t *intactRows) const {
  // Only an exact size match is accepted, because no scaling happens on this path.
  if (target.Format != PixelFormat24 || target.Width != ImageWidth || target.Height != ImageHeight)
    return TVxImageStatus::InvalidParameter;
  return ReadPixels(target.Bits, target.Stride, intactRows);
}

TVxImageStatus TVxImage::DecodeAtLeast(int32_t width, int32_t height,
                                       TVxPixelBuffer &pixels) const {
  if (IsEmpty()) return TVxImageStatus::InvalidParameter;
  const TByteView view{Bytes.data(), Bytes.size()};
  int denominator = 1;
  int32_t w = ImageWidth, h = ImageHeight;
  // Tries 1/8, then 1/4, then 1/2, and keeps the first scale that covers the request, which is the
  // smallest. For example, with a 4000×3000 JPEG and a 600×400 request, a 1/8 size of 500×375 is
  // too small, so the 1/4 size of 1000×750 is used. When no scale covers the request, decoding is
  // at full scale.
  if (Format == TVxRawFormat::Jpeg) {
    for (int d = 8; d > 1; d /= 2) {
      int32_t sw = 0, sh = 0;
      if (platform::JpegScaledSize(view, d, sw, sh) == TVxImageStatus::Ok && sw >= width &&
          sh >= height) {
        denominator = d;
        w = sw;
        h = sh;
        break;
      }
    }
  }
  // The buffer takes the decoded size, not width × height. A null Bits after sizing means memory
  // ran out.
  pixels.SetFormatAndBounds(PixelFormat24, {0, 0, w, h});
  if (!pixels.Bits) return TVxImageStatus::OutOfMemory;
  // The status passes through unchanged, so a Damaged decode makes GetThumbnail and DrawImage stop
  // and return Damaged.
  return CodecForFormat(Format)->Decode(view, denominator, {pixels.Bits, pixels.Stride, w, h});
}

TVxImageStatus TVxImage::GetThumbnail(int32_t width, int32_t height,
                                      TVxPixelBuffer &thumbnail) const {
  // CheckDimensions caps the thumbnail by the same limits as an image, and both of its failures
  // become InvalidParameter here.
  if (width <= 0 || height <= 0 || platform::CheckDimensions(width, height) != TVxImageStatus::Ok)
    return TVxImageStatus::InvalidParameter;
  TVxPixelBuffer source;
  if (const TVxImageStatus status = DecodeAtLeast(width, height, source);
      status != TVxImageStatus::Ok)
    return status;
  const TVxRect box{0, 0, width, height};
  thumbnail.SetFormatAndBounds(PixelFormat24, box);
  if (!thumbnail.Bits) return TVxImageStatus::OutOfMemory;
  // Both boxes cover the whole thumbnail, so the entire decoded picture is stretched onto width ×
  // height.
  Resample(thumbnail, box, box, TLanczosResampler(), source.GetBounds(), source);
  return TVxImageStatus::Ok;
}

TVxImageStatus DrawImage(const TVxImage &image, TVxPixels &target, const TVxRect &rect) {
  if (image.IsEmpty() || (target.Format != PixelFormat24 && target.Format != PixelFormat32Alpha))
    return TVxImageStatus::InvalidParameter;
  // rect may reach past the target. Only the part inside is painted, while the scale still comes
  // from the whole rect.
  const TVxRect clip = IntersectRect(rect, target.GetBounds());
  if (clip.IsEmpty()) return TVxImageStatus::Ok;
  TVxPixelBuffer source;
  // The decode is sized by the full rect rather than the clip, because the scale depends on the
  // full rect.
  if (const TVxImageStatus status = image.DecodeAtLeast(rect.Width(), rect.Height(), source);
      status != TVxImageStatus::Ok)
    return status;
  const TLanczosResampler kernel;
  if (target.Format == PixelFormat24) {
    Resample(target, rect, clip, kernel, source.GetBounds(), source);
    return TVxImageStatus::Ok;
  }
  // On the 32-bit path the picture is resampled into a 24-bit scratch buffer covering only the
  // clip. Each pixel's three colour bytes are then copied, and its fourth byte is set to 0xFF.
  TVxPixelBuffer scratch(PixelFormat24, clip);
  if (!scratch.Bits) return TVxImageStatus::OutOfMemory;
  Resample(scratch, rect, clip, kernel, source.GetBounds(), source);
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    const uint8_t *src = scratch.PixelAddress(clip.Left, y);
    uint8_t *dst = target.PixelAddress(clip.Left, y);
    for (int32_t x = clip.Left; x < clip.Right; ++x, src += 3, dst += 4) {
      std::memcpy(dst, src, 3);
      dst[3] = 0xFF;
    }
  }
  return TVxImageStatus::Ok;
}

const std::vector<std::string> &ImageEncoderMimeTypes() {
  // Built once, on the first call, from the codec table, so the list keeps the table's order.
  static const std::vector<std::string> types = [] {
    std::vector<std::string> list;
    for (const TCodec &codec : Codecs) list.emplace_back(codec.Mime);
    return list;
  }();
  return types;
}

TVxImageStatus EncodeImage(const TVxPixels &pixels, std::string_view mimeType,
                           const TVxSaveOptions &options, std::vector<uint8_t> &file) {
  if (pixels.Format != PixelFormat24 || !pixels.Bits || pixels.Width <= 0 || pixels.Height <= 0)
    return TVxImageStatus::InvalidParameter;
  const TCodec *codec = CodecForMime(mimeType);
  if (!codec) return TVxImageStatus::EncoderNotFound;
  // A quality outside 0..100 is rejected only for JPEG; the other encoders ignore it.
  const int32_t quality = options.Quality.value_or(75);
  if (codec->Format == TVxRawFormat::Jpeg && (quality < 0 || quality > 100))
    return TVxImageStatus::InvalidParameter;
  // Unusable densities are saved as 96 rather than rejected, and the same values go to both the
  // encoder and AttachPropertyItems.
  const float dpiX = UsableDpi(options.DpiX), dpiY = UsableDpi(options.DpiY);
  const TVxImageStatus status = codec->Encode(pixels, quality, dpiX, dpiY, file);
  // A failed encode, a format without items or an empty item list skips the attach step and
  // returns the encoder's status.
  if (status != TVxImageStatus::Ok || !codec->CarriesItems || options.Items.empty()) return status;
  return platform::AttachPropertyItems(file, options.Items, dpiX, dpiY);
}

TVxImageStatus SaveImage(const TVxPixels &pixels, const std::filesystem::path &path,
                         std::string_view mimeType, const TVxSaveOptions &options,
                         std::error_code *writeError) {
  std::vector<uint8_t> file;
  if (const TVxImageStatus status = EncodeImage(pixels, mimeType, options, file);
      status != TVxImageStatus::Ok)
    return status;
  const std::error_code error = platform::ReplaceFile(path, file.data(), file.size());
  // writeError receives the result even on success, where it is a cleared error_code.
  if (writeError) *writeError = error;
  return error ? TVxImageStatus::WriteFailed : TVxImageStatus::Ok;
}

void PropertyItemsToBag(const TVxPropertyItems &items, TVxCustomProperties &bag) {
  for (const TVxPropertyItem &item : items)
    bag.SetValue(static_cast<int32_t>(item.Tag), item.Type, item.Length(), item.Value.data());
}

TVxPropertyItems PropertyItemsFromBag(const TVxCustomProperties &bag) {
  TVxPropertyItems items;
  for (int32_t i = 0; i < bag.Count(); ++i) {
    const TVxPropertyEntry *entry = bag.EntryAt(i);
    TVxPropertyItem item;
    item.Tag = static_cast<uint32_t>(entry->Identifier);
    // Only the low 16 bits of the bag's type become the item's type code.
    item.Type = static_cast<uint16_t>(entry->Type & 0xFFFF);
    // The value bytes are copied, so each item owns its data apart from the bag.
    item.Value.assign(entry->Value, entry->Value + entry->Size);
    items.push_back(std::move(item));
  }
  return items;
}
