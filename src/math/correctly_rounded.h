#pragma once
// Elementary functions whose results decide pixels, correctly rounded: each
// returns the double nearest to the true value, the one answer anyone can
// reproduce, whatever the processor or the C library would have chosen.
//
// A fast evaluation in plain double arithmetic gives the value as a
// double-double hi + lo within a known relative error bound; when hi + lo,
// widened by that bound, stays clear of the midpoints next to hi, hi is the
// nearest double. Otherwise (rare: about one argument in 5 000, see the
// tests) GNU MPFR evaluates the function correctly rounded.

#include <cstdint>

namespace correctly_rounded {

double sin(double x);
double cos(double x);

// Angles in radians: atan2 with C's quadrants and signed zeros, atan,
// and acos (NaN outside [-1, 1]).
double atan2(double y, double x);
double atan(double x);
double acos(double x);

double exp(double x);

// truncateToInt32(std::fabs(atan2(y, x)) * scale / divisor), the same
// integer, without the correctly rounded arc tangent unless the angle lies
// right at a step of the result: for hot loops that turn angles into
// texels.
int32_t truncatedAngle(double y, double x, double scale, double divisor);

// The same in single precision (as std::sin(float) is): the float nearest
// to the true value.
float sin(float x);
float cos(float x);

// The relative error bound the fast evaluation is rounded with:
// |hi + lo - true value| < kErrorBound * |hi|. Where it comes from, with
// |r| <= pi/4 (plus a hair), z = r^2 <= 2^-0.7, u = 2^-53:
// - the series' tail T (about 1/8! = 2^-15.3 for the cosine, 1/9! for the
//   sine) in double: its rounded first coefficient, Horner's last sum and
//   the product z T, 3.1 u of it, reach the value times z^4 <= 2^-2.8:
//   2^-69.5 of 1 for the cosine, at least 0.707 of which is left, so
//   2^-69.0; 2^-72.7 of r for the sine;
// - the reduction: pi/2's three parts leave 2^-122, times k < 2^19.4, and
//   k times the third part and one sum round by 2^-103: below 2^-101.9
//   absolute, relative to sin r below 2^-71.9 as sines of |r| < 2^-30 with
//   k != 0 are left to MPFR (nothing for k = 0, r = x);
// - the terms left out (below 2^-77), the leading coefficients' double-
//   doubles (2^-106) and the double-double steps (2^-104).
// In all below 2^-68.9 (measured against MPFR over millions of arguments:
// 2^-69.1, the cosine's tail); the bound keeps a factor of 7.
constexpr double kErrorBound = 0x1p-66;

// The same for the arc tangents and acos, and for exp; the files that
// evaluate them say where each bound comes from.
constexpr double kArcErrorBound = 0x1p-66;
constexpr double kExpErrorBound = 0x1p-71;

// hi, rounded to nearest, when |lo| plus the error bound keeps hi + lo
// within the half spacing around hi (the smaller spacing, below hi, when hi
// is a power of two); false otherwise.
bool roundsToHi(double hi, double lo);

// The same for the float nearest to hi: set in `nearest` when hi + lo,
// widened by the bound, stays within half the float spacing around it.
bool roundsToFloat(double hi, double lo, float& nearest);

// The same functions by MPFR alone (the fallback, and the tests' reference).
double sinExact(double x);
double cosExact(double x);
float sinExact(float x);
float cosExact(float x);
double atan2Exact(double y, double x);
double atanExact(double x);
double acosExact(double x);
double expExact(double x);

// For tests: the fast evaluation's double-double, and whether the fast path
// uses it at all (false: arguments it leaves to MPFR).
bool sinDoubleDouble(double x, double& hi, double& lo);
bool cosDoubleDouble(double x, double& hi, double& lo);
bool atan2DoubleDouble(double y, double x, double& hi, double& lo);
bool acosDoubleDouble(double x, double& hi, double& lo);
bool expDoubleDouble(double x, double& hi, double& lo);

// How often the fast paths handed an argument to MPFR, for tests and
// benchmarks.
int64_t fallbackCount();

}  // namespace correctly_rounded
