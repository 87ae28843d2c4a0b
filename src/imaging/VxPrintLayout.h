#pragma once
// Where an image lies on a printed sheet. Positions and sizes are kept in
// hundredths of a millimetre from the sheet's top-left corner and become
// printer pixels only for the print itself; the texts of the print window's
// fields are read, filtered and written here too, so the window only passes
// them on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/VxTypes.h"
#include "imaging/VxMapMode.h"

// The order of the print window's unit lists.
enum class TVxPrintUnit : int32_t { Millimetres, Centimetres, Inches, Points };

// Rounded to the nearest, halves to even; clamped to 32 bits.
int32_t UnitToHiMetric(double value, TVxPrintUnit unit);
double HiMetricToUnit(int32_t n, TVxPrintUnit unit);

// A printer's sheet in its own pixels.
struct TVxPrinterPage {
  int32_t PhysicalWidth = 0;  // the whole sheet
  int32_t PhysicalHeight = 0;
  int32_t OffsetX = 0;  // the printable area's top-left corner on the sheet
  int32_t OffsetY = 0;
  int32_t PageWidth = 0;  // the printable area
  int32_t PageHeight = 0;
  int32_t ResolutionX = 0;  // dots per inch
  int32_t ResolutionY = 0;
};

enum class TVxPrintField { Left, Top, Scale, Width, Height };

namespace printtext {

// Up to three decimals, no trailing zeros ("12.5", "-3", "0").
std::string FormatMeasure(double value, char separator);
// Up to two decimals and a percent sign ("50%", "33.33%").
std::string FormatPercent(double percent, char separator);
// An optional minus, digits and at most one separator, with a digit
// somewhere; none for anything else.
std::optional<double> ParseNumber(std::string_view text, char separator);

// What typing `key` does to a field whose text is `text`, with the
// selection (possibly empty) at [selStart, selStart + selLength): the
// character to insert, the separator in place of "." and ",", or none when
// the key is refused. '\b' is backspace.
std::optional<char> FilterKey(TVxPrintField field, std::string_view text, size_t selStart,
                              size_t selLength, char key, char separator);

// The text a field keeps when the user leaves it: the number in its shortest
// form ("0" when there is none), and a percent sign after the scale.
std::string Normalise(TVxPrintField field, std::string_view text, char separator);

}  // namespace printtext

class TVxPrintLayout {
 public:
  // All in hundredths of a millimetre.
  int32_t NaturalWidth = 0;
  int32_t NaturalHeight = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  // An image without a resolution is taken at 72 dots per inch.
  static constexpr int32_t DefaultDotsPerInch = 72;

  // Keeps the image where it is; a caller places it again.
  void SetPage(const TVxPrinterPage &page);
  const TVxPrinterPage &Page() const { return FPage; }
  const TVxHiMetric &MapMode() const { return FMapMode; }

  // The natural size from the image's pixels and resolution, printed at that
  // size and centred.
  void SetImage(int32_t width, int32_t height, int32_t dotsPerInchX, int32_t dotsPerInchY);

  // The middle of the sheet.
  void Center();
  void CenterIfWanted();
  // As large as the printable area allows, its margins made alike on both
  // sides, and centred in it.
  void FitToPage();
  // The top-left corner of the printable area.
  void MoveToPrintableOrigin();

  // The two option boxes: fitting the image to the sheet centres it as well.
  void SetOptions(bool scaleToFit, bool centerImage);
  bool ScaleToFit() const { return FScaleToFit; }
  bool CenterImage() const { return FCenterImage; }
  bool CenterEnabled() const { return !FScaleToFit; }
  bool PositionEnabled() const { return !FCenterImage; }
  bool SizeEnabled() const { return !FScaleToFit; }

  // A field's new text, in `unit` for the four measures: false, with nothing
  // changed, when it is not a number. Scale, width and height keep the
  // image's proportions.
  bool FieldChanged(TVxPrintField field, std::string_view text, TVxPrintUnit unit, char separator);
  // What the field shows: a measure in `unit`, the scale in percent.
  std::string FieldText(TVxPrintField field, TVxPrintUnit unit, char separator) const;
  // Printed size over natural size, along the image's longer side.
  double ScalePercent() const;

  // The image's rectangle on the page, in printer pixels from the printable
  // area's corner.
  TVxRect PrintRect() const;
  bool FitsPrintablePage() const;
  // For an image that does not fit: fitted when it is larger than the
  // printable area, else moved to its corner.
  void BringOntoPage();

 private:
  void ScaleTo(double factor);
  TVxPoint SheetFarCorner() const;

  TVxPrinterPage FPage;
  TVxHiMetric FMapMode;
  bool FScaleToFit = false;
  bool FCenterImage = false;
};
