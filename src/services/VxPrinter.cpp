#include "services/VxPrinter.h"

#include <QImage>
#include <QPainter>
#include <QPrinterInfo>

bool TVxPainterPrintTarget::PrintImage(const TVxPixels &image, const TVxRect &dest) {
  if (image.Format != PixelFormat24 || image.Bits == nullptr || !Painter.isActive()) return false;
  const QImage picture(image.Bits, image.Width, image.Height, image.Stride, QImage::Format_BGR888);
  Painter.setRenderHint(QPainter::SmoothPixmapTransform);
  Painter.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), picture);
  return true;
}

// At the printer's own resolution, so that the page rectangle is in the
// pixels the printer prints.
TVxPrinter::TVxPrinter() : QPrinter(QPrinter::HighResolution) {}

TVxPrinterPage TVxPrinter::Page() const {
  const QPageLayout layout = pageLayout();
  const int dpi = resolution();
  const QRect paper = layout.fullRectPixels(dpi);
  const QRect printable = layout.paintRectPixels(dpi);
  return {paper.width(),
          paper.height(),
          printable.left(),
          printable.top(),
          printable.width(),
          printable.height(),
          dpi,
          dpi};
}

int32_t TVxPrinter::PhysicalWidth() const { return Page().PhysicalWidth; }
int32_t TVxPrinter::PhysicalHeight() const { return Page().PhysicalHeight; }

TVxPoint TVxPrinter::PhysicalOffset() const {
  const TVxPrinterPage page = Page();
  return {page.OffsetX, page.OffsetY};
}

const TVxHiMetric &TVxPrinter::GetMapMode() {
  const TVxPrinterPage page = Page();
  MapMode.SetupForResolution(page.ResolutionX, page.ResolutionY, page.OffsetX, page.OffsetY);
  return MapMode;
}

bool TVxPrinter::HasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

bool TVxPrinter::PrintBitmap(const TVxBitmap &bitmap, const TVxRect &dest, const QString &title) {
  // The job is made before it is handed over, and a refused hand-over is not
  // reported back: a printer that is gone by now fails here instead.
  if (QPrinterInfo(*this).isNull()) return false;
  setDocName(title);
  QPainter painter;
  if (!painter.begin(this)) return false;
  TVxPainterPrintTarget target(painter);
  if (!bitmap.Print(target, dest)) {
    abort();
    painter.end();
    return false;
  }
  return painter.end();
}
