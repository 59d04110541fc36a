// atan, atan2 and acos, correctly rounded: all three are an angle
// offset + sign * atan t with 0 <= t <= 1 and an offset of 0, pi/2 or pi.
//
// atan t = atan c + atan u, c = i/256 the nearest table point and
// u = (t - c) / (1 + t c), |u| <= 2^-9; atan u = u + u P(u^2) by its series
// up to u^11 (the first term left out, u^13/13, is below 2^-111 of u).
//
// Error bound, relative to the result: t arrives as a double-double within
// 2^-100 (the quotient and root steps), and atan's condition number is at
// most 1 on [0, 1]; u within 2^-100 likewise. P(u^2), at most u^2/3 <=
// 2^-19.6, is evaluated in double: the rounded -1/3, the last sum and
// product (3.1 roundings of 2^-53 of it) and z = u.hi^2 standing for u^2
// (within 3 * 2^-53) give 2^-70 of u, and u.hi * P rounds once more
// (2^-72.6 of u). The table's atan c and the offsets are exact to 2^-106;
// the final sums of terms 2^-53 below the result add 2^-104. |u| is at
// most the result (times 1 + 2^-19: |t - c| <= 1/512 <= t when c > 0,
// u = t when c = 0; with an offset the result is at least pi/4), so the
// whole stays below 2^-69.7 of the result: kArcErrorBound = 2^-66 keeps a
// factor of thirteen on top.

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/double_double.h"
#include "math/fixed_point.h"
#include "math/mpfr_rounding.h"

namespace correctly_rounded {
namespace {

using double_double::DoubleDouble;

constexpr int32_t kTablePoints = 256;

// atan(i/256) for i = 0 .. 256, pi/2 and pi as double-doubles, from MPFR
// at 160 bits, built once.
struct ArcTable {
  DoubleDouble atanAt[kTablePoints + 1];
  DoubleDouble halfPi;
  DoubleDouble pi;
};

ArcTable buildArcTable() {
  ArcTable table{};
  mpfr_t value;
  mpfr_t rest;
  mpfr_init2(value, 160);
  mpfr_init2(rest, 160);
  for (int32_t i = 0; i <= kTablePoints; ++i) {
    mpfr_set_si(value, i, MPFR_RNDN);
    mpfr_div_si(value, value, kTablePoints, MPFR_RNDN);
    mpfr_atan(value, value, MPFR_RNDN);
    table.atanAt[i] = doubleDoubleOf(value, rest);
  }
  mpfr_const_pi(value, MPFR_RNDN);
  table.pi = doubleDoubleOf(value, rest);
  mpfr_div_2ui(value, value, 1, MPFR_RNDN);
  table.halfPi = doubleDoubleOf(value, rest);
  mpfr_clear(value);
  mpfr_clear(rest);
  return table;
}

const ArcTable& arcTable() {
  static const ArcTable table = buildArcTable();
  return table;
}

// The series coefficients after u: -1/3, 1/5, -1/7, 1/9, -1/11.
constexpr double kAtanSeries[5] = {-1.0 / 3.0, 1.0 / 5.0, -1.0 / 7.0, 1.0 / 9.0, -1.0 / 11.0};

// atan t for a double-double 0 <= t <= 1 (plus a hair).
DoubleDouble arcTangentOfReduced(DoubleDouble t, const ArcTable& table) {
  int32_t i = static_cast<int32_t>(t.hi * kTablePoints + 0.5);
  if (i > kTablePoints) i = kTablePoints;
  const double c = static_cast<double>(i) / kTablePoints;
  // t.hi - c is exact: within 1/512 of c, t.hi lies in [c/2, 2c] (or c = 0).
  const DoubleDouble numerator = double_double::twoSum(t.hi - c, t.lo);
  const DoubleDouble tc = double_double::twoProduct(t.hi, c);
  const DoubleDouble one = double_double::fastTwoSum(1.0, tc.hi);
  const DoubleDouble denominator = double_double::fastTwoSum(one.hi, one.lo + (tc.lo + t.lo * c));
  DoubleDouble u{0.0, 0.0};
  if (numerator.hi != 0.0) u = double_double::divide(numerator, denominator);
  const double z = u.hi * u.hi;
  double p = kAtanSeries[4];
  for (int32_t k = 3; k >= 0; --k) p = p * z + kAtanSeries[k];
  p *= z;
  const DoubleDouble& a = table.atanAt[i];
  const DoubleDouble sum = double_double::twoSum(a.hi, u.hi);
  return double_double::fastTwoSum(sum.hi, sum.lo + (a.lo + (u.lo + u.hi * p)));
}

// offset + sign * atan t, offset = quarterTurns * pi/2 (0, 1 or 2).
DoubleDouble angle(int32_t quarterTurns, bool subtract, DoubleDouble t) {
  const ArcTable& table = arcTable();
  DoubleDouble a = arcTangentOfReduced(t, table);
  if (subtract) a = {-a.hi, -a.lo};
  if (quarterTurns == 0) return a;
  const DoubleDouble& offset = quarterTurns == 1 ? table.halfPi : table.pi;
  const DoubleDouble sum = double_double::fastTwoSum(offset.hi, a.hi);
  return double_double::fastTwoSum(sum.hi, sum.lo + (offset.lo + a.lo));
}

// Magnitudes where every step's error terms stay exact (no overflow in
// Veltkamp's split, no underflow in the remainders): outside, MPFR decides.
bool comfortable(double magnitude) { return magnitude > 0x1p-900 && magnitude < 0x1p900; }

// atan2(y, x) for finite non-zero y and x.
bool arcTangentOfQuotient(double y, double x, double& hi, double& lo) {
  const double ay = std::fabs(y);
  const double ax = std::fabs(x);
  if (!comfortable(ay) || !comfortable(ax)) return false;
  const bool steep = ay > ax;
  const DoubleDouble t =
      steep ? double_double::divide({ax, 0.0}, {ay, 0.0}) : double_double::divide({ay, 0.0}, {ax, 0.0});
  if (!comfortable(t.hi)) return false;
  // Left of the y axis the angle is measured from pi; above the diagonal
  // from pi/2, towards x.
  const bool left = x < 0.0;
  const DoubleDouble a = steep ? angle(1, !left, t) : angle(left ? 2 : 0, left, t);
  hi = y < 0.0 ? -a.hi : a.hi;
  lo = y < 0.0 ? -a.lo : a.lo;
  return true;
}

// |atan2(y, x)| for finite non-zero y and x in plain double, within
// 2^-50.3 of the correctly rounded one: q = y/x (or x/y) costs atan of
// 2^-54, u's three roundings 2^-60, the series' cut and roundings 2^-63,
// the table's and pi's high parts 2^-54, 2^-54 and 2^-52.9, the two sums
// 2^-54 and 2^-52, and the correctly rounded angle lies within 2^-52 of
// the true one.
double roughAngle(double y, double x) {
  const ArcTable& table = arcTable();
  const double ay = std::fabs(y);
  const double ax = std::fabs(x);
  const bool steep = ay > ax;
  const double q = steep ? ax / ay : ay / ax;
  const auto i = static_cast<int32_t>(q * kTablePoints + 0.5);
  const double c = static_cast<double>(i) / kTablePoints;
  const double u = (q - c) / (1.0 + q * c);
  const double z = u * u;
  const double a = table.atanAt[i].hi + (u + u * z * (kAtanSeries[0] + z * kAtanSeries[1]));
  if (steep) return x < 0.0 ? table.halfPi.hi + a : table.halfPi.hi - a;
  return x < 0.0 ? table.pi.hi - a : a;
}

// Far more than roughAngle's error: 64 times.
constexpr double kRoughAngleMargin = 0x1p-44;

}  // namespace

bool atan2DoubleDouble(double y, double x, double& hi, double& lo) {
  if (!std::isfinite(y) || !std::isfinite(x) || y == 0.0 || x == 0.0) return false;
  return arcTangentOfQuotient(y, x, hi, lo);
}

bool acosDoubleDouble(double x, double& hi, double& lo) {
  const double ax = std::fabs(x);
  if (!(ax >= 0x1p-55 && ax < 1.0)) return false;
  // acos |x| = atan(sqrt(1 - x^2) / |x|), 1 - x^2 exact as a double-double.
  const DoubleDouble square = double_double::twoProduct(ax, ax);
  const DoubleDouble rest = double_double::twoSum(1.0, -square.hi);
  const DoubleDouble root = double_double::squareRoot(double_double::twoSum(rest.hi, rest.lo - square.lo));
  const bool steep = root.hi > ax;
  const DoubleDouble t = steep ? double_double::divide({ax, 0.0}, root) : double_double::divide(root, {ax, 0.0});
  // acos(-x) = pi - acos x.
  const bool negative = x < 0.0;
  const DoubleDouble a = steep ? angle(1, !negative, t) : angle(negative ? 2 : 0, negative, t);
  hi = a.hi;
  lo = a.lo;
  return true;
}

double atan2Exact(double y, double x) { return mpfrRounded(mpfr_atan2, y, x); }
double atanExact(double x) { return mpfrRounded(mpfr_atan, x); }
double acosExact(double x) { return mpfrRounded(mpfr_acos, x); }

double atan2(double y, double x) {
  // Zeros, infinities and NaNs take MPFR's answers, which are those of
  // IEEE 754 and C's atan2 (quadrants by the signs, pi/4 multiples at the
  // infinities).
  double hi = 0.0;
  double lo = 0.0;
  if (atan2DoubleDouble(y, x, hi, lo) && roundsToHiWithin(hi, lo, kArcErrorBound)) return hi;
  if (std::isfinite(y) && std::isfinite(x) && y != 0.0 && x != 0.0) countFallback();
  return atan2Exact(y, x);
}

int32_t truncatedAngle(double y, double x, double scale, double divisor) {
  // The truncated value only grows with the angle (every rounding is
  // monotonic), so when both ends of an interval holding the correctly
  // rounded angle give the same integer, so does the angle. Only angles
  // within about 2^-44 of a step (never, in practice) need the exact one.
  if (std::isfinite(y) && std::isfinite(x) && y != 0.0 && x != 0.0) {
    const double angle = roughAngle(y, x);
    const int32_t lowest = truncateToInt32(std::max(0.0, angle - kRoughAngleMargin) * scale / divisor);
    if (lowest == truncateToInt32((angle + kRoughAngleMargin) * scale / divisor)) return lowest;
  }
  return truncateToInt32(std::fabs(atan2(y, x)) * scale / divisor);
}

double atan(double x) {
  const double ax = std::fabs(x);
  // Below 2^-27, atan x is within x^3/3 < 2^-54 |x| of x, closer than half
  // the spacing below |x|; above 2^60 it is within 2^-60 of pi/2, and pi/2
  // lies 2^-53.9 above the double nearest to it, which stays nearest.
  if (ax < 0x1p-27 || std::isnan(x)) return x;
  if (ax > 0x1p60) return std::copysign(arcTable().halfPi.hi, x);
  double hi = 0.0;
  double lo = 0.0;
  if (arcTangentOfQuotient(x, 1.0, hi, lo) && roundsToHiWithin(hi, lo, kArcErrorBound)) return hi;
  countFallback();
  return atanExact(x);
}

double acos(double x) {
  const double ax = std::fabs(x);
  // Below 2^-55, acos x = pi/2 - x - ... stays within half the spacing of
  // the double nearest pi/2 (2^-53.9 below pi/2).
  if (ax < 0x1p-55) return arcTable().halfPi.hi;
  double hi = 0.0;
  double lo = 0.0;
  if (acosDoubleDouble(x, hi, lo) && roundsToHiWithin(hi, lo, kArcErrorBound)) return hi;
  // 1, -1, |x| > 1 and NaN: MPFR's 0, pi and NaN.
  if (ax < 1.0) countFallback();
  return acosExact(x);
}

}  // namespace correctly_rounded
