/*
 * Places an image on a printer sheet and keeps the print window's field texts in step with it.
 * Sizes come from the image's pixels and resolution in hundredths of a millimetre. Center,
 * FitToPage and the field edits move or resize the image in those units, and PrintRect turns the
 * result into printer pixels through the map mode that SetPage builds, so SetPage has to come
 * before any placement. FilterKey and Normalise shape the text while it is typed and when it is
 * left, FieldChanged parses it into the layout, and FieldText formats the layout back.
 */
#include "imaging/VxPrintLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Saturates instead of wrapping, so an out-of-range 64-bit sum becomes the nearest 32-bit limit.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Rounds with nearbyint under the current rounding mode, maps NaN to 0, and clamps infinities and
// huge values to the 32-bit limits; both limits are exact doubles, so the cast cannot overflow.
int32_t Round32(double v) {
  const double r = std::nearbyint(v);
  if (std::isnan(r)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(r, low, high));
}

// Fixed notation with at most `decimals` places, trailing zeros dropped.
std::string FormatFixed(double value, int decimals, char separator) {
  // Infinities and NaN print as 0; the buffer holds the widest finite double in fixed notation
  // with the two or three decimals used here.
  if (!std::isfinite(value)) value = 0;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // Zeros are stripped only after a decimal point, so "100" keeps its zeros: "12.500" becomes
  // "12.5" with the separator in place of the point, and "3.000" becomes "3".
  if (const size_t dot = text.find('.'); dot != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.')
      text.pop_back();
    else
      text[dot] = separator;
  }
  // A small negative value such as -0.0004 at three decimals prints as "-0.000" and would
  // otherwise end as "-0".
  if (text == "-0") text = "0";
  return text;
}

// n * numerator / denominator in 64 bits, rounded half away from zero and
// clamped, so that a huge width cannot wrap the height round to a negative.
int32_t MulDivClamped(int32_t n, int32_t numerator, int32_t denominator) {
  // Worked: 3 * 1 / 2 gives result 1 and remainder 1, and 2 >= 2 rounds up to 2; -3 * 1 / 2
  // truncates to -1 with remainder -1, and the differing signs step it to -2.
  const int64_t product = int64_t{n} * numerator;
  int64_t result = product / denominator;
  const int64_t remainder = product % denominator;
  if (2 * std::abs(remainder) >= std::abs(int64_t{denominator}))
    result += (product < 0) != (denominator < 0) ? -1 : 1;
  return Clamp32(result);
}

bool EndsWith(std::string_view text, char c) { return !text.empty() && text.back() == c; }

}  // namespace

// Dispatches on the unit; a value outside the enum yields 0.
int32_t UnitToHiMetric(double value, TVxPrintUnit unit) {
  switch (unit) {
    case TVxPrintUnit::Millimetres:
      return MillimetresToHiMetric(value);
    case TVxPrintUnit::Centimetres:
      return CentimetresToHiMetric(value);
    case TVxPrintUnit::Inches:
      return InchesToHiMetric(value);
    case TVxPrintUnit::Points:
      return PointsToHiMetric(value);
  }
  return 0;
}

double HiMetricToUnit(int32_t n, TVxPrintUnit unit) {
  switch (unit) {
    case TVxPrintUnit::Millimetres:
      return HiMetricToMillimetres(n);
    case TVxPrintUnit::Centimetres:
      return HiMetricToCentimetres(n);
    case TVxPrintUnit::Inches:
      return HiMetricToInches(n);
    case TVxPrintUnit::Points:
      return HiMetricToPoints(n);
  }
  return 0;
}

namespace printtext {

std::string FormatMeasure(double value, char separator) { return FormatFixed(value, 3, separator); }

std::string FormatPercent(double percent, char separator) {
  return FormatFixed(percent, 2, separator) + '%';
}

// Checks the characters itself and swaps the separator for a point, because from_chars reads only
// a point and ignores the locale; "-" or a lone separator fails for want of a digit, and a second
// separator, a space or a plus sign fails at once.
std::optional<double> ParseNumber(std::string_view text, char separator) {
  std::string plain(text);
  size_t i = plain.starts_with('-') ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; i < plain.size(); ++i) {
    if (plain[i] >= '0' && plain[i] <= '9') {
      digit = true;
    } else if (plain[i] == separator && !point) {
      point = true;
      plain[i] = '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0;
  // The whole text must be consumed and the result finite; a digit string too large for a double
  // makes from_chars report an error, so it gives none.
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<char> FilterKey(TVxPrintField field, std::string_view text, size_t selStart,
                              size_t selLength, char key, char separator) {
  // Clamping the selection keeps substr from throwing on indices past the text.
  selStart = std::min(selStart, text.size());
  selLength = std::min(selLength, text.size() - selStart);
  // What stays of the text once the key replaces the selection.
  std::string rest(text.substr(0, selStart));
  rest += text.substr(selStart + selLength);
  // True when the selection reaches the end of the text, so the key would be appended; with text
  // "50%" and the caret after the sign, rest is "50%", so a digit is refused there.
  const bool atEnd = selStart == rest.size();
  const bool scale = field == TVxPrintField::Scale;
  if (key == '\b') return key;
  if (key >= '0' && key <= '9') {
    if (scale && atEnd && EndsWith(rest, '%')) return std::nullopt;
    return key;
  }
  // Either key inserts the field's separator, but never as the first character.
  if (key == '.' || key == ',') {
    if (selStart == 0) return std::nullopt;
    return separator;
  }
  // A minus is allowed only for the two positions, only at the start, and only once.
  if (key == '-') {
    const bool position = field == TVxPrintField::Left || field == TVxPrintField::Top;
    if (!position || selStart != 0 || rest.starts_with('-')) return std::nullopt;
    return key;
  }
  // A percent sign is allowed only for the scale, after at least one character, at the end, and
  // not twice.
  if (key == '%') {
    if (!scale || rest.empty() || !atEnd || EndsWith(rest, '%')) return std::nullopt;
    return key;
  }
  return std::nullopt;
}

// Every percent sign is dropped, and a trailing separator too, so with ',' as separator "12,%"
// ends as "12"; text that does not parse counts as 0.
std::string Normalise(TVxPrintField field, std::string_view text, char separator) {
  std::string plain;
  for (const char c : text)
    if (c != '%') plain += c;
  if (EndsWith(plain, separator)) plain.pop_back();
  const double value = ParseNumber(plain, separator).value_or(0);
  char buffer[400];
  // Fixed form without a precision gives the shortest text that reads back as the same double, so
  // "12,50" becomes "12,5".
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string shortest = error == std::errc() ? std::string(buffer, end) : std::string("0");
  // A parsed "-0" is a negative zero, which prints with its sign.
  if (shortest == "-0") shortest = "0";
  std::replace(shortest.begin(), shortest.end(), '.', separator);
  if (field == TVxPrintField::Scale) shortest += '%';
  return shortest;
}

}  // namespace printtext

// Only the page and the pixel mapping change; Left, Top, Width and Height keep their values in
// hundredths of a millimetre.
void TVxPrintLayout::SetPage(const TVxPrinterPage &page) {
  FPage = page;
  FMapMode.SetupForResolution(page.ResolutionX, page.ResolutionY, page.OffsetX, page.OffsetY);
}

void TVxPrintLayout::SetImage(int32_t width, int32_t height, int32_t dotsPerInchX,
                              int32_t dotsPerInchY) {
  // A non-positive resolution falls back to 72, so 720 pixels then span 10 inches.
  const double dpiX = dotsPerInchX > 0 ? dotsPerInchX : DefaultDotsPerInch;
  const double dpiY = dotsPerInchY > 0 ? dotsPerInchY : DefaultDotsPerInch;
  NaturalWidth = InchesToHiMetric(width / dpiX);
  NaturalHeight = InchesToHiMetric(height / dpiY);
  Width = NaturalWidth;
  Height = NaturalHeight;
  // Centred whatever FScaleToFit says.
  Center();
}

// The sheet's far corner in hundredths of a millimetre. Printer pixels count
// from the printable area's corner, so the sheet ends short of its physical
// size in pixels by that corner's offset.
TVxPoint TVxPrintLayout::SheetFarCorner() const {
  // The subtraction runs in 64 bits and is clamped before the map mode converts it.
  return FMapMode.DeviceToLogical({Clamp32(int64_t{FPage.PhysicalWidth} - FPage.OffsetX),
                                   Clamp32(int64_t{FPage.PhysicalHeight} - FPage.OffsetY)});
}

void TVxPrintLayout::Center() {
  const TVxPoint sheet = SheetFarCorner();
  // An image wider than the sheet gets a negative Left; a sheet 21000 wide and an image 10000 wide
  // give Left 5500.
  Left = Clamp32((int64_t{sheet.X} - Width) / 2);
  Top = Clamp32((int64_t{sheet.Y} - Height) / 2);
}

void TVxPrintLayout::CenterIfWanted() {
  if (FCenterImage) Center();
}

void TVxPrintLayout::FitToPage() {
  const TVxPoint sheet = SheetFarCorner();
  // The printable area's corners in sheet units; its far corner lies PageWidth by PageHeight
  // pixels from the printable origin.
  TVxPoint nearCorner = FMapMode.DeviceToLogical({0, 0});
  TVxPoint farCorner = FMapMode.DeviceToLogical({FPage.PageWidth, FPage.PageHeight});
  // The wider of the two margins on each axis, on both sides.
  const auto symmetric = [](int32_t paper, int32_t &nearEdge, int32_t &farEdge) {
    // paper - farEdge is the far margin. When it is the smaller one, the far edge moves in to
    // match the near margin; otherwise the near edge moves. With paper 21000, near 500 and far
    // 20000, the far margin is 1000, so near becomes 1000 and the area is 19000 wide.
    if (int64_t{paper} - farEdge < nearEdge)
      farEdge = Clamp32(int64_t{paper} - nearEdge);
    else
      nearEdge = Clamp32(int64_t{paper} - farEdge);
  };
  symmetric(sheet.X, nearCorner.X, farCorner.X);
  symmetric(sheet.Y, nearCorner.Y, farCorner.Y);
  const double areaWidth = double(farCorner.X) - nearCorner.X;
  const double areaHeight = double(farCorner.Y) - nearCorner.Y;
  // A zero size counts as 1, so the ratios below never divide by zero.
  const double w = Width == 0 ? 1 : Width;
  const double h = Height == 0 ? 1 : Height;
  // The smaller ratio keeps the image's proportions and fills one axis of the area.
  const double s = std::min(areaHeight / h, areaWidth / w);
  const int32_t newWidth = Round32(w * s);
  const int32_t newHeight = Round32(h * s);
  // Centred on the area's midpoint rather than the sheet's; the two coincide only because the
  // margins were made alike.
  Left = Clamp32((int64_t{nearCorner.X} + farCorner.X) / 2 - newWidth / 2);
  Top = Clamp32((int64_t{nearCorner.Y} + farCorner.Y) / 2 - newHeight / 2);
  Width = newWidth;
  Height = newHeight;
}

void TVxPrintLayout::MoveToPrintableOrigin() {
  const TVxPoint origin = FMapMode.DeviceToLogical({0, 0});
  Left = origin.X;
  Top = origin.Y;
}

void TVxPrintLayout::SetOptions(bool scaleToFit, bool centerImage) {
  FScaleToFit = scaleToFit;
  // Fitting forces centring on; with neither box set, the image keeps its place.
  FCenterImage = scaleToFit || centerImage;
  if (FScaleToFit)
    FitToPage();
  else if (FCenterImage)
    Center();
}

void TVxPrintLayout::ScaleTo(double factor) {
  // The factor is relative to the natural size: 0.5 halves both sides, each rounded on its own.
  Width = Round32(NaturalWidth * factor);
  Height = Round32(NaturalHeight * factor);
}

bool TVxPrintLayout::FieldChanged(TVxPrintField field, std::string_view text, TVxPrintUnit unit,
                                  char separator) {
  std::string plain(text);
  // Only one trailing percent sign is taken off, and only for the scale; ParseNumber refuses any
  // other.
  if (field == TVxPrintField::Scale && EndsWith(plain, '%')) plain.pop_back();
  const std::optional<double> value = printtext::ParseNumber(plain, separator);
  if (!value) return false;
  switch (field) {
    case TVxPrintField::Left:
      Left = UnitToHiMetric(*value, unit);
      // Position edits return before CenterIfWanted, which would otherwise replace them with the
      // centred position.
      return true;
    case TVxPrintField::Top:
      Top = UnitToHiMetric(*value, unit);
      return true;
    case TVxPrintField::Scale:
      ScaleTo(*value / 100);
      break;
    case TVxPrintField::Width:
      Width = UnitToHiMetric(*value, unit);
      // The other side follows the natural proportions: natural 20000 x 10000 and width 5000 give
      // height 2500. A zero natural side leaves it untouched.
      if (NaturalWidth != 0) Height = MulDivClamped(Width, NaturalHeight, NaturalWidth);
      break;
    case TVxPrintField::Height:
      Height = UnitToHiMetric(*value, unit);
      if (NaturalHeight != 0) Width = MulDivClamped(Height, NaturalWidth, NaturalHeight);
      break;
  }
  CenterIfWanted();
  return true;
}

double TVxPrintLayout::ScalePercent() const {
  // The longer natural side, height on a tie, picks the axis; natural 20000 x 10000 with Width
  // 5000 gives 25.
  const bool tall = NaturalHeight >= NaturalWidth;
  const double natural = tall ? NaturalHeight : NaturalWidth;
  // A zero-size image reports 100 percent rather than dividing by zero.
  if (natural == 0) return 100;
  return (tall ? Height : Width) / natural * 100;
}

std::string TVxPrintLayout::FieldText(TVxPrintField field, TVxPrintUnit unit,
                                      char separator) const {
  int32_t n = 0;
  switch (field) {
    case TVxPrintField::Scale:
      return printtext::FormatPercent(ScalePercent(), separator);
    case TVxPrintField::Left:
      n = Left;
      break;
    case TVxPrintField::Top:
      n = Top;
      break;
    case TVxPrintField::Width:
      n = Width;
      break;
    case TVxPrintField::Height:
      n = Height;
      break;
  }
  // Measures are converted by HiMetricToUnit and shown with at most three decimals.
  return printtext::FormatMeasure(HiMetricToUnit(n, unit), separator);
}

// Far edges summed in 64 bits: a position and a size typed as large as the
// fields take would otherwise wrap round to a small rectangle that seems to
// fit the page.
TVxRect TVxPrintLayout::PrintRect() const {
  return FMapMode.LogicalToDeviceRect(
      {Left, Top, Clamp32(int64_t{Left} + Width), Clamp32(int64_t{Top} + Height)});
}

bool TVxPrintLayout::FitsPrintablePage() const {
  const TVxRect r = PrintRect();
  // Device coordinates count from the printable area's corner, so the area spans 0 to PageWidth
  // and 0 to PageHeight.
  return r.Left >= 0 && r.Top >= 0 && r.Right <= FPage.PageWidth && r.Bottom <= FPage.PageHeight;
}

void TVxPrintLayout::BringOntoPage() {
  const TVxRect r = PrintRect();
  // Sizes are compared in 64 bits; an image too large on either axis is fitted, while any other
  // keeps its size and is only moved.
  if (int64_t{r.Right} - r.Left > FPage.PageWidth || int64_t{r.Bottom} - r.Top > FPage.PageHeight)
    FitToPage();
  else
    MoveToPrintableOrigin();
}
