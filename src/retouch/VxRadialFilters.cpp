/*
 * Hermite weight by distance r: 1 at 0, 0.5 at 0.5, 0 from 1.
 */
#include "retouch/VxRadialFilters.h"

double HermiteFilter(double r) {
  if (r >= HermiteRadius) return 0.0;
  return 2.0 * r * r * r - 3.0 * r * r + 1.0;
}
