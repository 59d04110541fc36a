// exp, correctly rounded.
//
// x = n ln2/64 + r with |r| <= ln2/128 (plus a hair) and n = 64 k + j,
// 0 <= j < 64: exp x = 2^k 2^(j/64) e^r. ln2/64 comes in three parts, the
// first two of 36 bits, so that for |n| < 2^17 (|x| < 757) n times either
// is exact and x - n L1 is exact (Sterbenz). e^r = 1 + E,
// E = r + r^2/2 + r^3 Q(r) by the series up to r^8 (the first term left
// out, r^9/9!, is below 2^-86).
//
// Error bound, relative to the result: r^3 Q(r) is below 2^-25.2, computed
// in double from the high parts of r and r^2 (each within 2^-53 of r and
// r^2, so the cube within 3 * 2^-53) with the rounded 1/6, Horner's last
// sum and two products: about nine roundings of 2^-53 of it, 2^-75. The
// low part's three sums with it round by 2^-78 each, 2^(j/64) times it once
// more. r^2/2 is exact (Dekker's square), the table's 2^(j/64) exact to
// 2^-106, the reduction's error (the three parts of ln2/64 leave 2^-131,
// times |n| < 2^17) below 2^-110, and the other sums and products of terms
// 2^-53 below the result add 2^-104. The result is at least 2^k e^-0.0055,
// so the whole stays below 2^-74.4 of it: kExpErrorBound = 2^-71 keeps a
// factor of ten on top.

#include <mpfr.h>

#include <cmath>
#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/double_double.h"
#include "math/mpfr_rounding.h"
#include "math/sine_series.h"

namespace correctly_rounded {
namespace {

using double_double::DoubleDouble;

constexpr int32_t kStepsPerOctave = 64;

// 2^(j/64) for j = 0 .. 63 as double-doubles and ln2/64 in three parts,
// from MPFR at 160 bits, built once.
struct ExpTable {
  DoubleDouble powerOfTwo[kStepsPerOctave];
  double step1;
  double step2;
  double step3;
};

ExpTable buildExpTable() {
  ExpTable table{};
  mpfr_t value;
  mpfr_t rest;
  mpfr_t part;
  mpfr_init2(value, 160);
  mpfr_init2(rest, 160);
  mpfr_init2(part, 36);
  for (int32_t j = 0; j < kStepsPerOctave; ++j) {
    mpfr_set_si(value, j, MPFR_RNDN);
    mpfr_div_si(value, value, kStepsPerOctave, MPFR_RNDN);
    mpfr_exp2(value, value, MPFR_RNDN);
    table.powerOfTwo[j] = doubleDoubleOf(value, rest);
  }
  mpfr_const_log2(value, MPFR_RNDN);
  mpfr_div_si(value, value, kStepsPerOctave, MPFR_RNDN);
  mpfr_set(part, value, MPFR_RNDN);
  table.step1 = mpfr_get_d(part, MPFR_RNDN);
  mpfr_sub(value, value, part, MPFR_RNDN);
  mpfr_set(part, value, MPFR_RNDN);
  table.step2 = mpfr_get_d(part, MPFR_RNDN);
  mpfr_sub(value, value, part, MPFR_RNDN);
  table.step3 = mpfr_get_d(value, MPFR_RNDN);
  mpfr_clear(value);
  mpfr_clear(rest);
  mpfr_clear(part);
  return table;
}

const ExpTable& expTable() {
  static const ExpTable table = buildExpTable();
  return table;
}

// 64 / ln2, rounded: it only picks n.
constexpr double kStepsPerUnit = 0x1.71547652b82fep6;
// 1/3!, 1/4!, ..., 1/8!.
constexpr double kExpSeries[6] = {1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0, 1.0 / 5040.0, 1.0 / 40320.0};
// The fast path's range: the result stays a normal double.
constexpr double kLowestFast = -708.0;
constexpr double kHighestFast = 709.0;

// exp x / 2^k as hi + lo, and k.
void scaledExp(double x, double& hi, double& lo, int32_t& k) {
  const ExpTable& table = expTable();
  const double steps = (x * kStepsPerUnit + sine_series::kRoundingShift) - sine_series::kRoundingShift;
  const auto n = static_cast<int32_t>(steps);
  const int32_t j = n & (kStepsPerOctave - 1);
  k = (n - j) / kStepsPerOctave;
  const double r1 = x - steps * table.step1;
  const DoubleDouble r2 = double_double::twoSum(r1, -(steps * table.step2));
  const DoubleDouble r = double_double::twoSum(r2.hi, r2.lo - steps * table.step3);

  const DoubleDouble square = double_double::twoProduct(r.hi, r.hi);
  double q = kExpSeries[5];
  for (int32_t i = 4; i >= 0; --i) q = q * r.hi + kExpSeries[i];
  const double cube = r.hi * square.hi * q;
  const DoubleDouble e = double_double::fastTwoSum(r.hi, 0.5 * square.hi);
  const double el = e.lo + (r.lo + ((0.5 * square.lo + r.hi * r.lo) + cube));

  // 2^(j/64) (1 + E).
  const DoubleDouble& t = table.powerOfTwo[j];
  const DoubleDouble te = double_double::twoProduct(t.hi, e.hi);
  const DoubleDouble sum = double_double::fastTwoSum(t.hi, te.hi);
  const DoubleDouble result = double_double::fastTwoSum(sum.hi, sum.lo + (t.lo + (te.lo + (t.hi * el + t.lo * e.hi))));
  hi = result.hi;
  lo = result.lo;
}

}  // namespace

bool expDoubleDouble(double x, double& hi, double& lo) {
  if (!(x >= kLowestFast && x <= kHighestFast)) return false;
  int32_t k = 0;
  scaledExp(x, hi, lo, k);
  hi = std::ldexp(hi, k);
  lo = std::ldexp(lo, k);
  return true;
}

double expExact(double x) { return mpfrRounded(mpfr_exp, x); }

double exp(double x) {
  // exp x = 1 + x + x^2/2 + ... stays below the midpoint 1 + 2^-53 above 1
  // for x < 2^-53, and above the midpoint 1 - 2^-54 below it for
  // x > -2^-54.
  if (x > -0x1p-54 && x < 0x1p-53) return 1.0;
  if (x >= kLowestFast && x <= kHighestFast) {
    // The rounding is decided before the scaling by 2^k, which is exact
    // for a normal result and scales the spacings with it.
    double hi = 0.0;
    double lo = 0.0;
    int32_t k = 0;
    scaledExp(x, hi, lo, k);
    if (roundsToHiWithin(hi, lo, kExpErrorBound)) return std::ldexp(hi, k);
    countFallback();
  }
  // NaN, the infinities, overflow and (gradual) underflow: MPFR's answers.
  return expExact(x);
}

}  // namespace correctly_rounded
