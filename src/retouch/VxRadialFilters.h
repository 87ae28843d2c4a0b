#pragma once
// Radial sampling filters: a weight as a function of the distance between a
// sample point and a source pixel centre, zero from the filter's radius on.

// Reach of HermiteFilter: no source pixel at this distance or further counts.
constexpr double HermiteRadius = 1.0;

// 2r³ − 3r² + 1 below 1, else 0: smooth at both ends, so a re-rendered area
// shows neither the blockiness of the nearest pixel nor the blur of wider
// kernels. Inline: it runs for every tap of a re-render.
inline double HermiteFilter(double r) {
  if (r >= HermiteRadius) return 0.0;
  return 2.0 * r * r * r - 3.0 * r * r + 1.0;
}
