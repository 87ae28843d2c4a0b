/*
 * Maps points between logical and device coordinates with one linear origin-and-extent formula,
 * and provides the HiMetric setups and unit conversions built on it. DeviceToLogical and
 * LogicalToDevice run the same Convert with the two systems swapped, so the fields set by
 * SetupForPrinter or SetupForResolution serve both directions. Results are floored, then clamped
 * to the 32-bit range instead of wrapping.
 */
#include "imaging/VxMapMode.h"

#include <cmath>
#include <limits>

namespace {

// floor((p - fromOrg) * toExt / fromExt) + toOrg. The product is exact in 64
// bits; a zero extent (a map mode not set up yet) maps everything to the origin.
int32_t Convert(int32_t p, int32_t fromOrg, int32_t fromExt, int32_t toOrg, int32_t toExt) {
  if (fromExt == 0) return toOrg;
  const auto product = static_cast<double>((int64_t{p} - fromOrg) * toExt);
  // Floor rounds toward minus infinity: with fromExt 2, toExt 1 and p - fromOrg = -1, the quotient
  // -0.5 becomes -1, where truncation would give 0.
  const double v = std::floor(product / fromExt) + toOrg;
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  // The value is clamped before the cast, because converting an out-of-range double to int32_t is
  // undefined.
  return static_cast<int32_t>(v < low ? low : (v > high ? high : v));
}

int32_t ToHiMetric(double value, double factor) {
  const double v = std::nearbyint(value * factor);
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  // The negated test also catches NaN, which gives 0; finite values below the range give the
  // minimum.
  if (!(v >= low)) return std::isnan(v) ? 0 : std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v > high ? high : v);
}

// Hundredths of a millimetre per point, since an inch is 72 points and 2540 such units: 72 points
// gives 2540.
constexpr double PointFactor = 2540.0 / 72.0;

}  // namespace

TVxPoint TVxMapMode::DeviceToLogical(const TVxPoint &point) const {
  return {Convert(point.X, DevOrgX, DevExtX, LogOrgX, LogExtX),
          Convert(point.Y, DevOrgY, DevExtY, LogOrgY, LogExtY)};
}

TVxPoint TVxMapMode::LogicalToDevice(const TVxPoint &point) const {
  return {Convert(point.X, LogOrgX, LogExtX, DevOrgX, DevExtX),
          Convert(point.Y, LogOrgY, LogExtY, DevOrgY, DevExtY)};
}

TVxRect TVxMapMode::LogicalToDeviceRect(const TVxRect &rect) const {
  const TVxPoint topLeft = LogicalToDevice({rect.Left, rect.Top});
  const TVxPoint bottomRight = LogicalToDevice({rect.Right, rect.Bottom});
  // The corners are mapped separately and not reordered, so a mapping that flips an axis yields a
  // rectangle with its sides swapped.
  return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void TVxHiMetric::SetupForPrinter(const TVxDeviceMetrics &device) {
  DevExtX = device.HorzRes;
  DevExtY = device.VertRes;
  DevOrgX = -device.PhysicalOffsetX;
  DevOrgY = -device.PhysicalOffsetY;
  // Millimetres times 100 give hundredths of a millimetre; e.g. 4800 pixels over 203 mm gives the
  // ratio 4800 : 20300.
  LogExtX = device.HorzSize * 100;
  LogExtY = device.VertSize * 100;
  LogOrgX = 0;
  LogOrgY = 0;
}

void TVxHiMetric::SetupForResolution(int32_t dotsPerInchX, int32_t dotsPerInchY, int32_t offsetX,
                                     int32_t offsetY) {
  DevExtX = dotsPerInchX;
  DevExtY = dotsPerInchY;
  // The device origin is minus the printable offset: at 300 dpi and offset 50, logical 2540 (one
  // inch) maps to 2540 * 300 / 2540 - 50 = 250.
  DevOrgX = -offsetX;
  DevOrgY = -offsetY;
  LogExtX = 2540;
  LogExtY = 2540;
  LogOrgX = 0;
  LogOrgY = 0;
}

int32_t CentimetresToHiMetric(double cm) { return ToHiMetric(cm, 1000.0); }
// The reverse conversions are plain divisions with no rounding.
double HiMetricToCentimetres(int32_t n) { return n / 1000.0; }
int32_t InchesToHiMetric(double inches) { return ToHiMetric(inches, 2540.0); }
double HiMetricToInches(int32_t n) { return n / 2540.0; }
int32_t MillimetresToHiMetric(double mm) { return ToHiMetric(mm, 100.0); }
double HiMetricToMillimetres(int32_t n) { return n / 100.0; }
int32_t PointsToHiMetric(double points) { return ToHiMetric(points, PointFactor); }
double HiMetricToPoints(int32_t n) { return n / PointFactor; }
