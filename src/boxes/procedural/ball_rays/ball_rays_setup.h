#pragma once
// The ball's shape and texture mapping, shared by its ray and the vector
// tier.

#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/fixed_point.h"

namespace ball_rays {

// Pi as 4 atan(1) rounded to single precision, slightly above pi: the hit
// straight along -x maps to texel column 255, not 0.
inline const double kPi32 = static_cast<float>(4.0 * correctly_rounded::atan(1.0));
constexpr double kRadius = 5000.0;

// The texture column of a hit is its azimuth, mirrored:
// trunc(|atan2(hy, hx)| * 2^24 / kPi32) with the correctly rounded arc tangent.
inline Fixed16 azimuthColumn(double hx, double hy) {
  return correctly_rounded::truncatedAngle(hy, hx, 16777216.0, kPi32);
}

}  // namespace ball_rays
