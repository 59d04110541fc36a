#pragma once
// Named integer arithmetic. The pixels an effect draws depend on exact
// 32-bit wrap-around and truncation, so these helpers spell them out once
// and keep every build (any compiler, any optimisation, sanitized) identical.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Truncation toward zero of a float or double, as the x86 conversion does it:
// NaN and values outside the signed 32-bit range give INT32_MIN ("integer
// indefinite") instead of undefined behaviour.
inline int32_t truncateToInt32(double value) {
#if defined(__SSE2__)
  // The processor's own conversion already gives INT32_MIN out of range,
  // without a branch.
  return _mm_cvttsd_si32(_mm_set_sd(value));
#else
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
#endif
}

// Signed 32-bit arithmetic with wrap-around (done in unsigned, no overflow UB).
inline int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int32_t wrapShiftLeft(int32_t a, int bits) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) << bits);
}
// Arithmetic (sign-propagating) right shift.
inline int32_t arithmeticShiftRight(int32_t a, int bits) { return a >> bits; }
// Arithmetic shift of the wrapped 32-bit difference b - a.
inline int32_t shiftedWrappedDifference(int32_t b, int32_t a, int bits) {
  return arithmeticShiftRight(wrapSub(b, a), bits);
}

// 16.16 fixed point.
using Fixed16 = int32_t;
constexpr int kFixed16Shift = 16;
constexpr Fixed16 kFixed16One = 1 << kFixed16Shift;
inline int32_t fixed16ToInt(Fixed16 value) { return arithmeticShiftRight(value, kFixed16Shift); }
inline Fixed16 intToFixed16(int32_t value) { return wrapShiftLeft(value, kFixed16Shift); }
inline Fixed16 floatToFixed16(double value) { return truncateToInt32(value * 65536.0); }

// 24.8 fixed point (brightness).
using Fixed8 = int32_t;
constexpr int kFixed8Shift = 8;
