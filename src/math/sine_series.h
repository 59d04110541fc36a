#pragma once
// The Taylor series of sin r and cos r for |r| <= pi/4 (plus a hair) that
// both the scalar correctly rounded sine and cosine and their vector forms
// (vector_trig) evaluate as double-doubles, and the three-part pi/2 their
// reduction subtracts.
//
// sin r = r + r z (c3 + z (c5 + z (c7 + z T(z)))) and
// cos r = 1 + z (c2 + z (c4 + z (c6 + z T(z)))), z = r^2, cn = +-1/n!: the
// three leading coefficients as double-doubles, the tail T (c9 ... c21,
// resp. c8 ... c20; the first term left out is below 2^-77 of the value at
// r = pi/4) in plain double.

#include <cstdint>

namespace sine_series {

constexpr double kSineLeadHi[3] = {-0x1.5555555555555p-3, 0x1.1111111111111p-7, -0x1.a01a01a01a01ap-13};
constexpr double kSineLeadLo[3] = {-0x1.5555555555555p-57, 0x1.1111111111111p-63, -0x1.a01a01a01a01ap-73};
constexpr double kCosineLeadHi[3] = {-0.5, 0x1.5555555555555p-5, -0x1.6c16c16c16c17p-10};
constexpr double kCosineLeadLo[3] = {0.0, 0x1.5555555555555p-59, 0x1.f49f49f49f49fp-65};
constexpr int32_t kTailTerms = 7;
constexpr double kSineTail[kTailTerms] = {0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
                                          -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49, -0x1.2f49b46814157p-57,
                                          0x1.71b8ef6dcf572p-66};
constexpr double kCosineTail[kTailTerms] = {0x1.a01a01a01a01ap-16, -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,
                                            -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45, -0x1.6827863b97d97p-53,
                                            0x1.e542ba4020225p-62};

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Adding 1.5 * 2^52 rounds a double below 2^51 to an integer and leaves that
// integer, two's complement, in the low bits of the sum's bit pattern.
constexpr double kRoundingShift = 0x1.8p52;
// Arguments up to this size are reduced in double arithmetic.
constexpr double kLargestArgument = 0x1p20;

}  // namespace sine_series
