#pragma once
// Error-free transformations and double-double steps in plain double
// arithmetic, for the correctly rounded functions. The build never contracts
// to fused multiply-adds, so each operation rounds once, and the error terms
// below are exact (Knuth's and Dekker's classic results) as long as nothing
// overflows or underflows: the callers keep their operands between about
// 2^-900 and 2^900.

#include <cmath>

namespace double_double {

// A value hi + lo with |lo| at most half an ulp of hi.
struct DoubleDouble {
  double hi;
  double lo;
};

// a + b = s + e exactly, whatever the magnitudes (Knuth).
inline DoubleDouble twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b| (or a is zero): three operations.
inline DoubleDouble fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp's split into two halves of 26 bits; a * b = the four products
// of halves exactly (Dekker).
inline DoubleDouble split(double a) {
  const double c = 0x1.0000002p27 * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

inline DoubleDouble twoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// a * b, relative error below 2^-102 (the dropped a.lo * b.lo and three
// roundings of terms 2^-53 below the result).
inline DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b for normal operands, relative error below 2^-100: the
// quotient of the high parts, then the exact remainder divided once more.
inline DoubleDouble divide(DoubleDouble a, DoubleDouble b) {
  const double q = a.hi / b.hi;
  const DoubleDouble qb = twoProduct(q, b.hi);
  const double remainder = (((a.hi - qb.hi) - qb.lo) + a.lo) - q * b.lo;
  return fastTwoSum(q, remainder / b.hi);
}

// The square root of a positive double-double, relative error below 2^-100:
// one Newton step from the rounded root, with the exact square of it.
inline DoubleDouble squareRoot(DoubleDouble a) {
  const double r = std::sqrt(a.hi);
  const DoubleDouble rr = twoProduct(r, r);
  return fastTwoSum(r, (((a.hi - rr.hi) - rr.lo) + a.lo) / (2.0 * r));
}

}  // namespace double_double
