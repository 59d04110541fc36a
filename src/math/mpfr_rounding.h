#pragma once
// The correctly rounded functions' shared pieces: GNU MPFR's evaluation,
// rounded to the nearest double or float (subnormals, overflow and
// underflow included), for the arguments the fast paths cannot decide, and
// the rounding test those fast paths use.

#include <mpfr.h>

#include <cstdint>

#include "math/double_double.h"

namespace correctly_rounded {

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// function(x) (function(y, x)) rounded to the nearest double as IEEE
// arithmetic rounds, gradual underflow included.
double mpfrRounded(MpfrUnary function, double x);
double mpfrRounded(MpfrBinary function, double y, double x);
// The same to the nearest float.
float mpfrRoundedFloat(MpfrUnary function, float x);

// value as the nearest double and the nearest double to what it leaves
// (rest: a scratch number as precise as value), for tables built from MPFR.
double_double::DoubleDouble doubleDoubleOf(mpfr_srcptr value, mpfr_ptr rest);

// A fast path handed an argument to MPFR (counted for fallbackCount).
void countFallback();

// hi, when |lo| plus errorBound * |hi| keeps hi + lo within half the
// spacing around hi (see roundsToHi).
bool roundsToHiWithin(double hi, double lo, double errorBound);

}  // namespace correctly_rounded
