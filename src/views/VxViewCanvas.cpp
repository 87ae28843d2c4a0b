/*
 * Implements the canvas of one paint. BeginPaint sizes a reused word buffer to the update box,
 * wraps that buffer both as a QImage for the painter and as a pixel surface, and shifts the
 * painter so client coordinates land in the buffer. EndPaint copies the buffer to the target
 * through the update region and resets every field. The clip is kept in Clip and handed on to the
 * painter, so painter drawing and direct pixel writes through ForEachClipRect obey the same clip.
 * PushState and PopState keep a stack of objects with the clip each one met, reusing its slots
 * across paints.
 */
#include "views/VxViewCanvas.h"

#include <QPaintDevice>
#include <QPen>
#include <cstring>

#include "retouch/VxDarken.h"

namespace {

// TVxRect holds exclusive right and bottom edges and QRect holds a width and height: {2, 3, 7, 9}
// becomes origin (2, 3) with size 5 x 6.
QRect ToQRect(const TVxRect &rect) { return {rect.Left, rect.Top, rect.Width(), rect.Height()}; }

TVxRect ToVxRect(const QRect &rect) {
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// OR-ed into every colour written, so the fourth byte stays 0xFF as the RGB32 rows require.
constexpr uint32_t Opaque = 0xFF000000u;

// Pixel (x, y) in client coordinates, read as 32-bit words so that a run of pixels can be filled
// or flipped word by word.
uint32_t *RowAt(TVxCanvasPixels &pixels, int32_t x, int32_t y) {
  return reinterpret_cast<uint32_t *>(pixels.PixelAddress(x, y));
}

}  // namespace

// A canvas that is destroyed in the middle of a paint still copies its image to the target and
// releases its painter.
TVxViewCanvas::~TVxViewCanvas() {
  if (Painting) EndPaint();
}

bool TVxViewCanvas::BeginPaint(QPaintDevice *target, const QRegion &updateRegion) {
  // A paint that is still open is finished first, so its image still reaches its own target.
  if (Painting) EndPaint();
  if (updateRegion.isEmpty()) return false;
  FUpdateRegion = updateRegion;
  FUpdateBox = ToVxRect(updateRegion.boundingRect());
  const int32_t width = FUpdateBox.Width();
  const int32_t height = FUpdateBox.Height();
  // Memory only grows: a 100 x 50 box needs 5000 words, and a later 20 x 20 paint reuses the first
  // 400 of them.
  const size_t words = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (Memory.size() < words) Memory.resize(words);
  auto *bits = reinterpret_cast<uint8_t *>(Memory.data());
  const int32_t stride = width * 4;
  // The QImage does not own these bytes, so Memory must not be resized while FImage refers to it;
  // EndPaint drops FImage for this reason.
  FImage = QImage(bits, width, height, stride, QImage::Format_RGB32);
  FPixels.Attach(FUpdateBox, bits, stride);
  Painter = std::make_unique<QPainter>(&FImage);
  // Client coordinates address the image directly.
  Painter->translate(-FUpdateBox.Left, -FUpdateBox.Top);
  Target = target;
  Painting = true;
  // This is set after the painter exists, so that ApplyClip passes the region on to the painter as
  // well.
  SetClipRegion(updateRegion);
  return true;
}

void TVxViewCanvas::EndPaint() {
  if (!Painting) return;
  // The painter is ended before the image is read, so all of its drawing is in the buffer by then.
  Painter.reset();
  if (Target != nullptr) {
    QPainter window(Target);
    // Only the region is copied; the parts of the box outside it were clipped away and still hold
    // whatever the buffer held before.
    window.setClipRegion(FUpdateRegion);
    window.drawImage(QPoint(FUpdateBox.Left, FUpdateBox.Top), FImage);
  }
  FImage = QImage();
  FPixels.Detach();
  FUpdateRegion = QRegion();
  Clip = QRegion();
  Target = nullptr;
  // States left on the stack by an interrupted paint are dropped.
  for (int i = 0; i < FStateDepth; ++i) States[static_cast<size_t>(i)].ClipRegion = QRegion();
  FStateDepth = 0;
  Painting = false;
}

void TVxViewCanvas::PushState(TVxViewObject *object) {
  if (static_cast<size_t>(FStateDepth) == States.size()) States.emplace_back();
  // Slots are reused, so States only grows to the deepest stack a paint has reached.
  TVxViewState &state = States[static_cast<size_t>(FStateDepth)];
  state.ViewObject = object;
  state.ClipRegion = Clip;
  ++FStateDepth;
}

bool TVxViewCanvas::PopState(TVxViewObject *&object) {
  if (FStateDepth == 0) return false;
  --FStateDepth;
  TVxViewState &state = States[static_cast<size_t>(FStateDepth)];
  SetClipRegion(state.ClipRegion);
  // Emptying the region releases it while the slot stays in place for the next push.
  state.ClipRegion = QRegion();
  object = state.ViewObject;
  return true;
}

void TVxViewCanvas::SetClipRegion(const QRegion &region) {
  Clip = region;
  ApplyClip();
}

void TVxViewCanvas::ApplyClip() {
  if (Painter) Painter->setClipRegion(Clip);
}

TVxRect TVxViewCanvas::ClipBox() const { return ToVxRect(Clip.boundingRect()); }

bool TVxViewCanvas::RectVisible(const TVxRect &rect) const {
  return !rect.IsEmpty() && Clip.intersects(ToQRect(rect));
}

void TVxViewCanvas::ExcludeClipRect(const TVxRect &rect) {
  if (rect.IsEmpty()) return;
  SetClipRegion(Clip.subtracted(QRegion(ToQRect(rect))));
}

// This writes straight into the buffer instead of going through the painter, filling each clip
// part row by row.
void TVxViewCanvas::FillRect(const TVxRect &rect, uint32_t colour) {
  const uint32_t value = colour | Opaque;
  ForEachClipRect(rect, [&](const TVxRect &part) {
    for (int32_t y = part.Top; y < part.Bottom; ++y)
      std::fill_n(RowAt(FPixels, part.Left, y), part.Width(), value);
  });
}

void TVxViewCanvas::InvertRect(const TVxRect &rect) {
  ForEachClipRect(rect, [&](const TVxRect &part) {
    for (int32_t y = part.Top; y < part.Bottom; ++y) {
      uint32_t *row = RowAt(FPixels, part.Left, y);
      // Red, green and blue are flipped and the 0xFF byte is left alone: 0xFF102030 becomes
      // 0xFFEFDFCF.
      for (int32_t x = 0; x < part.Width(); ++x) row[x] ^= 0x00FFFFFFu;
    }
  });
}

void TVxViewCanvas::DarkenRect(const TVxRect &rect, int32_t amount) {
  ForEachClipRect(rect, [&](const TVxRect &part) { DarkenPixels(FPixels, part, amount); });
}

void TVxViewCanvas::DarkenAround(const TVxRect &area, const TVxRect &kept, int32_t amount) {
  // Above and below across the whole width, then left and right between
  // them: the bands do not overlap, so no pixel is darkened twice.
  const TVxRect bands[] = {
      {area.Left, area.Top, area.Right, kept.Top},
      {area.Left, kept.Bottom, area.Right, area.Bottom},
      {area.Left, kept.Top, kept.Left, kept.Bottom},
      {kept.Right, kept.Top, area.Right, kept.Bottom},
  };
  for (const TVxRect &band : bands) {
    // Intersecting with area drops any band that comes out empty or reaches past area when kept is
    // not inside it; with area 0..100 and kept 20..80 on both axes, the bands are rows 0..20 and
    // 80..100 and then columns 0..20 and 80..100 between rows 20 and 80.
    const TVxRect part = IntersectRect(band, area);
    if (!part.IsEmpty()) DarkenRect(part, amount);
  }
}

void TVxViewCanvas::DrawFocusRect(const TVxRect &rect) {
  if (rect.IsEmpty()) return;
  // Every other pixel along the frame, by absolute position, so a frame drawn
  // again at the same place takes the same pixels back.
  auto dot = [&](int32_t x, int32_t y) {
    // Only pixels with an even x + y are inverted: (3, 5) is inverted and (3, 4) is skipped.
    if (((x + y) & 1) != 0) return;
    // The rectangles of a QRegion do not overlap, so a dot inside the clip is flipped exactly
    // once.
    ForEachClipRect({x, y, x + 1, y + 1},
                    [&](const TVxRect &) { *RowAt(FPixels, x, y) ^= 0x00FFFFFFu; });
  };
  for (int32_t x = rect.Left; x < rect.Right; ++x) {
    dot(x, rect.Top);
    // For a frame one row high the bottom edge is the top edge, and drawing it again would flip
    // those dots back.
    if (rect.Bottom - 1 > rect.Top) dot(x, rect.Bottom - 1);
  }
  // The side runs start one row below the top and end one row above the bottom, so the corners are
  // not flipped twice.
  for (int32_t y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    dot(rect.Left, y);
    if (rect.Right - 1 > rect.Left) dot(rect.Right - 1, y);
  }
}

void TVxViewCanvas::PreparePen(TVxRasterOp op, int32_t width, uint32_t colour) {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  switch (op) {
    case TVxRasterOp::Copy:
      mode = QPainter::CompositionMode_Source;
      break;
    case TVxRasterOp::Invert:
      mode = QPainter::RasterOp_NotDestination;
      break;
    case TVxRasterOp::Xor:
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case TVxRasterOp::NotXor:
      mode = QPainter::RasterOp_NotSourceXorDestination;
      break;
  }
  // Antialiasing is switched off, so each pixel the pen touches takes the chosen mode in full.
  Painter->setRenderHint(QPainter::Antialiasing, false);
  Painter->setCompositionMode(mode);
  QPen pen(QColor::fromRgb(colour | Opaque));
  pen.setWidth(width);
  Painter->setPen(pen);
  Painter->setBrush(Qt::NoBrush);
}

void TVxViewCanvas::DrawLine(const TVxPoint &from, const TVxPoint &to, TVxRasterOp op,
                             int32_t width, uint32_t colour) {
  if (!Painter) return;
  // Save and restore keep this mode and pen from reaching later painter drawing; the clip itself
  // is left as it is.
  Painter->save();
  PreparePen(op, width, colour);
  Painter->drawLine(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
  Painter->restore();
}

void TVxViewCanvas::DrawEllipse(const TVxRect &rect, TVxRasterOp op, int32_t width,
                                uint32_t colour) {
  if (!Painter || rect.IsEmpty()) return;
  Painter->save();
  PreparePen(op, width, colour);
  // One is taken off the width and the height because the aliased outline covers one pixel past
  // the QRect's size; this keeps it inside rect's exclusive edges, so a 10 x 10 rect is drawn with
  // size 9.
  Painter->drawEllipse(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
  Painter->restore();
}

// The copy goes row by row through PixelAddress, so image row 0 is always the top row whatever the
// source's row order; each pixel is 3 bytes, which matches Format_BGR888.
QImage ImageOfPixels(const TVxPixels &pixels) {
  QImage image(pixels.Width, pixels.Height, QImage::Format_BGR888);
  if (image.isNull()) return image;
  const auto rowBytes = static_cast<size_t>(pixels.Width) * 3;
  for (int32_t y = 0; y < pixels.Height; ++y)
    std::memcpy(image.scanLine(y), pixels.PixelAddress(pixels.Left, pixels.Top + y), rowBytes);
  return image;
}
