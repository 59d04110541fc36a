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

// The same in single precision (as std::sin(float) is): the float nearest
// to the true value.
float sin(float x);
float cos(float x);

// The relative error bound the fast evaluation is rounded with:
// |hi + lo - true value| < kErrorBound * |hi|. Its measured error (2^-69.1
// against MPFR over millions of arguments; the roundings in the first
// series step and the tail, near 2^-70, dominate it) is more than eight
// times smaller, and the tests keep a factor of four.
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
