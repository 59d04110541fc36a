#include "math/correctly_rounded.h"

#include <cmath>
#include <cstring>

#include "math/double_double.h"
#include "math/mpfr_rounding.h"
#include "math/sine_series.h"

namespace correctly_rounded {
namespace {

using namespace sine_series;

using double_double::DoubleDouble;
using double_double::twoProduct;
using double_double::twoSum;

// pi/2 in three parts: the first two of 33 bits, so that k times either is
// exact for |k| < 2^20, the third the nearest double to what they leave
// (the rest is below 2^-122).
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// Below this |r| (with k != 0) the reduction's absolute error, below
// 2^-100, is no longer far below the bound relative to the sine.
constexpr double kSmallestReducedSine = 0x1p-30;

// sin x (quadrantShift 0) or cos x (quadrantShift 1) as hi + lo. x = k pi/2
// + r with |r| <= pi/4 (plus a hair); the quadrant k mod 4 picks +-sin r or
// +-cos r. The steps are those of vector_trig's vector form, with Dekker's
// products where it fuses.
bool sineOrCosine(double x, int32_t quadrantShift, double& hi, double& lo) {
  if (!(std::fabs(x) <= kLargestArgument)) return false;
  const double k = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
  const int64_t quadrant = static_cast<int64_t>(k) + quadrantShift;
  // x - k kHalfPi1 is exact: both are multiples of 2^-53 (k = +-1) or of
  // ulp(x) >= 2^-52 (|x| >= 1), and the difference is below 1.
  const double r1 = x - k * kHalfPi1;
  const DoubleDouble r2 = twoSum(r1, -(k * kHalfPi2));
  const DoubleDouble r = twoSum(r2.hi, r2.lo - k * kHalfPi3);
  const bool cosine = (quadrant & 1) != 0;
  if (!cosine && k != 0.0 && std::fabs(r.hi) < kSmallestReducedSine) return false;

  const DoubleDouble zz = twoProduct(r.hi, r.hi);
  const double z = zz.hi;
  const double zl = zz.lo + 2.0 * r.hi * r.lo;
  const double* tail = cosine ? kCosineTail : kSineTail;
  const double* leadHi = cosine ? kCosineLeadHi : kSineLeadHi;
  const double* leadLo = cosine ? kCosineLeadLo : kSineLeadLo;
  double ah = tail[kTailTerms - 1];
  for (int32_t i = kTailTerms - 2; i >= 0; --i) ah = ah * z + tail[i];
  // c7 + z a (c6 for the cosine): z a is below 2^-18 of the value, so its
  // rounding does not count.
  double ph = z * ah;
  double sh = leadHi[2] + ph;
  double al = ((leadHi[2] - sh) + ph) + leadLo[2];
  ah = sh;
  for (int32_t i = 1; i >= 0; --i) {
    // c + z a; |c| is well above |z a| at every step.
    const DoubleDouble p = twoProduct(z, ah);
    const double pl = p.lo + (z * al + zl * ah);
    sh = leadHi[i] + p.hi;
    al = ((leadHi[i] - sh) + p.hi) + (leadLo[i] + pl);
    ah = sh;
  }
  // r + r z a for the sine, 1 + z a for the cosine.
  const double lead = cosine ? 1.0 : r.hi;
  const double leadLow = cosine ? 0.0 : r.lo;
  const DoubleDouble m = twoProduct(lead, z);
  const double ml = leadLow * z + (lead * zl + m.lo);
  const DoubleDouble d = twoProduct(m.hi, ah);
  const double dl = d.lo + (m.hi * al + ml * ah);
  const double yh = lead + d.hi;
  const double yl = ((lead - yh) + d.hi) + (dl + leadLow);
  const double h = yh + yl;
  const double l = yl - (h - yh);
  const bool negate = (quadrant & 2) != 0;
  hi = negate ? -h : h;
  lo = negate ? -l : l;
  return true;
}

// The sums compared with half a spacing round up by a relative 2^-52 at
// most; asking them to stay below this fraction of it covers that.
constexpr double kSafeFraction = 1.0 - 0x1p-50;

// Half the spacing below a positive normal number's magnitude (never wider
// than the one above), from the bit patterns.
template <class Real, class Bits>
double halfSpacingBelow(Real magnitude) {
  Bits bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const Bits belowBits = bits - 1;
  Real below = 0;
  std::memcpy(&below, &belowBits, sizeof below);
  return 0.5 * (static_cast<double>(magnitude) - static_cast<double>(below));
}

}  // namespace

bool roundsToHi(double hi, double lo) { return roundsToHiWithin(hi, lo, kErrorBound); }

bool roundsToHiWithin(double hi, double lo, double errorBound) {
  const double magnitude = std::fabs(hi);
  // No use at zero, in subnormals or past the largest double.
  if (!(magnitude >= 0x1p-1022 && magnitude <= 0x1.fffffffffffffp1023)) return false;
  return std::fabs(lo) + errorBound * magnitude < kSafeFraction * halfSpacingBelow<double, uint64_t>(magnitude);
}

bool roundsToFloat(double hi, double lo, float& nearest) {
  const auto candidate = static_cast<float>(hi);
  const float magnitude = std::fabs(candidate);
  if (!(magnitude >= 0x1p-126f && magnitude <= 0x1.fffffep127f)) return false;
  // hi and the candidate are within a factor of two: the difference is
  // exact.
  const double distance = std::fabs((hi - static_cast<double>(candidate)) + lo);
  if (!(distance + kErrorBound * std::fabs(hi) < kSafeFraction * halfSpacingBelow<float, uint32_t>(magnitude))) {
    return false;
  }
  nearest = candidate;
  return true;
}

bool sinDoubleDouble(double x, double& hi, double& lo) { return sineOrCosine(x, 0, hi, lo); }
bool cosDoubleDouble(double x, double& hi, double& lo) { return sineOrCosine(x, 1, hi, lo); }

double sinExact(double x) { return mpfrRounded(mpfr_sin, x); }
double cosExact(double x) { return mpfrRounded(mpfr_cos, x); }
float sinExact(float x) { return mpfrRoundedFloat(mpfr_sin, x); }
float cosExact(float x) { return mpfrRoundedFloat(mpfr_cos, x); }

double sin(double x) {
  // Below 2^-26, sin x is within x^2 / 6 < 2^-54 of x, less than half the
  // spacing below x: it rounds to x (which also keeps subnormals away from
  // MPFR).
  if (std::fabs(x) < 0x1p-26) return x;
  double hi = 0.0;
  double lo = 0.0;
  if (sineOrCosine(x, 0, hi, lo) && roundsToHi(hi, lo)) return hi;
  countFallback();
  return sinExact(x);
}

double cos(double x) {
  // Below 2^-27, 1 - cos x < x^2 / 2 < 2^-55, less than half the spacing
  // below 1: it rounds to 1.
  if (std::fabs(x) < 0x1p-27) return 1.0;
  double hi = 0.0;
  double lo = 0.0;
  if (sineOrCosine(x, 1, hi, lo) && roundsToHi(hi, lo)) return hi;
  countFallback();
  return cosExact(x);
}

float sin(float x) {
  // Below 2^-12, x^2 / 6 < 2^-26 stays below half the float spacing under
  // x.
  if (std::fabs(x) < 0x1p-12f) return x;
  double hi = 0.0;
  double lo = 0.0;
  float nearest = 0.0f;
  if (sineOrCosine(x, 0, hi, lo) && roundsToFloat(hi, lo, nearest)) return nearest;
  countFallback();
  return sinExact(x);
}

float cos(float x) {
  // Below 2^-12, x^2 / 2 < 2^-25 stays below half the float spacing under
  // 1.
  if (std::fabs(x) < 0x1p-12f) return 1.0f;
  double hi = 0.0;
  double lo = 0.0;
  float nearest = 0.0f;
  if (sineOrCosine(x, 1, hi, lo) && roundsToFloat(hi, lo, nearest)) return nearest;
  countFallback();
  return cosExact(x);
}

}  // namespace correctly_rounded
