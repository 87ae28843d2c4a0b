#pragma once
// The program's printer: the system's printer (through Qt, on Linux CUPS)
// with a mapping from hundredths of a millimetre on the sheet to its pixels.

#include <QPrinter>

#include "imaging/VxBitmap.h"
#include "imaging/VxMapMode.h"
#include "imaging/VxPrintLayout.h"

class QPainter;

// Print places the image with a painter on the printer's page.
class TVxPainterPrintTarget : public IVxPrintTarget {
 public:
  explicit TVxPainterPrintTarget(QPainter &painter) : Painter(painter) {}
  bool PrintImage(const TVxPixels &image, const TVxRect &dest) override;

 private:
  QPainter &Painter;
};

class TVxPrinter : public QPrinter {
 public:
  TVxPrinter();

  // Set up from the printer's current page and resolution.
  const TVxHiMetric &GetMapMode();
  // In printer pixels.
  int32_t PhysicalWidth() const;
  int32_t PhysicalHeight() const;
  TVxPoint PhysicalOffset() const;
  // The sheet, its printable area and resolution in printer pixels.
  TVxPrinterPage Page() const;
  // The system lists at least one printer.
  static bool HasPrinters();

  // One job titled `title` with the whole bitmap stretched into dest
  // (printer pixels from the printable area's corner). False when the
  // printer is no longer there, or the job could not be started or the
  // image not drawn; nothing is sent then.
  bool PrintBitmap(const TVxBitmap &bitmap, const TVxRect &dest, const QString &title);

 private:
  TVxHiMetric MapMode;
};
