#pragma once
// The constants both vector tiers of vector_trig share, and how they form
// their double-double. Compiled for no particular level; the level files
// include it before their level region.

#include <cstdint>

#include "math/sine_series.h"
#include "math/vector_trig/vector_trig.h"

namespace vector_trig {

using namespace sine_series;

// How the double-double is formed. x = k * pi/2 + r with k the nearest
// integer to x * 2/pi and |r| <= pi/4 (plus a hair); sin x and cos x are then
// +-sin r or +-cos r by the quadrant k mod 4 (the cosine is the sine a
// quadrant further on).
//
// Reduction: pi/2 = kHalfPi1 + kHalfPi2 + (about -1.5e-33), kHalfPi2 the
// nearest double to what kHalfPi1 leaves. x - k * kHalfPi1 is exact in one
// fused step (for |x| >= 1 both terms are multiples of 2^-52 and the
// difference is below 1; for smaller x either k = 0 or both are multiples
// of 2^-53); subtracting k * kHalfPi2, rounded, gives rh and its rounding
// error rl exactly. What is left out, the rounding of k * kHalfPi2 and the
// rest of pi/2, is below |k| * 2^-106, at most 2^-86 for
// |x| <= kLargestArgument: negligible next to r = rh + rl unless r is tiny.
//
// Series in z = r^2: sin r = r + r z (c3 + z (c5 + z (c7 + z T(z)))) and
// cos r = 1 + z (c2 + z (c4 + z (c6 + z T(z)))), Taylor coefficients
// cn = +-1/n!, the tail T (c9 ... c21, resp. c8 ... c20; the first term left
// out is below 2^-77 of the value at r = pi/4) in plain double, the three
// leading steps and the products in double-double (exact products by fused
// multiply-add). rl enters through z = rh^2 + 2 rh rl (exact square, one
// rounding in a term near 2^-53 of it) and, for the sine, as the terms rl
// and rl z of r and r z. What is left, mostly the roundings in the tail and
// the first step, stays near 2^-70 of the value; kErrorBound allows 2^-66.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
// Below this |r| a sine's absolute reduction error (2^-86) is no longer far
// below kErrorBound of the value; the scalar function takes those lanes
// (about one in three thousand).
constexpr double kSmallestSineArgument = 0x1p-12;
// hi is the nearest double when hi + lo, widened by the error bound, stays
// within half the spacing around hi; a hair less is asked, for the rounding
// of that sum (a relative 2^-53 at most).
constexpr double kUlpFraction = 0.5 - 0x1p-51;

// A constant in all four lanes, as a vector in memory that the arithmetic
// can take as an operand.
struct alignas(32) Splat {
  double lanes[4];
};
constexpr Splat splat(double value) { return {{value, value, value, value}}; }

// The fast path works on up to kWidestGroup vectors of four at once: the
// series is a long chain of dependent steps, and independent chains side by
// side keep the arithmetic units busy.
constexpr int32_t kWidestGroup = 4;

struct Coefficient {
  Splat sine;
  Splat cosine;
};

constexpr Splat kSignBit = splat(-0.0);
constexpr Splat kOne = splat(1.0);
constexpr Splat kTwoOverPiSplat = splat(kTwoOverPi);
constexpr Splat kRoundingShiftSplat = splat(kRoundingShift);
constexpr Splat kHalfPi1Splat = splat(kHalfPi1);
constexpr Splat kHalfPi2Splat = splat(kHalfPi2);
constexpr Splat kLargestArgumentSplat = splat(kLargestArgument);
constexpr Splat kSmallestSineArgumentSplat = splat(kSmallestSineArgument);
constexpr Splat kErrorBoundSplat = splat(kErrorBound);
constexpr Splat kUlpFractionSplat = splat(kUlpFraction);

constexpr Coefficient coefficient(double sineValue, double cosineValue) {
  return {splat(sineValue), splat(cosineValue)};
}
constexpr Coefficient kTail[kTailTerms] = {
    coefficient(kSineTail[0], kCosineTail[0]), coefficient(kSineTail[1], kCosineTail[1]),
    coefficient(kSineTail[2], kCosineTail[2]), coefficient(kSineTail[3], kCosineTail[3]),
    coefficient(kSineTail[4], kCosineTail[4]), coefficient(kSineTail[5], kCosineTail[5]),
    coefficient(kSineTail[6], kCosineTail[6])};
constexpr Coefficient kLeadHi[3] = {coefficient(kSineLeadHi[0], kCosineLeadHi[0]),
                                    coefficient(kSineLeadHi[1], kCosineLeadHi[1]),
                                    coefficient(kSineLeadHi[2], kCosineLeadHi[2])};
constexpr Coefficient kLeadLo[3] = {coefficient(kSineLeadLo[0], kCosineLeadLo[0]),
                                    coefficient(kSineLeadLo[1], kCosineLeadLo[1]),
                                    coefficient(kSineLeadLo[2], kCosineLeadLo[2])};

}  // namespace vector_trig
