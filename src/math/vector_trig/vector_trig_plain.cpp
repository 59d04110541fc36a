// The plain tier of vector_trig: the scalar function, value by value; and
// the vector tiers' double-double one lane at a time.

#include <cmath>
#include <cstdint>

#include "base/bit_cast.h"
#include "math/correctly_rounded.h"
#include "math/vector_trig/vector_trig.h"
#include "math/vector_trig/vector_trig_setup.h"

namespace vector_trig {

void sinesPlain(const double* in, double* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = correctly_rounded::sin(in[i]);
}

void cosinesPlain(const double* in, double* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = correctly_rounded::cos(in[i]);
}

void sinesToFloatsPlain(const double* in, float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(correctly_rounded::sin(in[i]));
}

void cosinesToFloatsPlain(const double* in, float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(correctly_rounded::cos(in[i]));
}

namespace {

// One lane per "vector": plain doubles and 64-bit words, a choice of lanes
// a bool, each operation the one the vector tiers' intrinsic performs.
struct Width {
  using Doubles = double;
  using Words = uint64_t;
  using Lanes = bool;
  using LaneBits = int32_t;
  static constexpr int32_t kLanes = 1;
  static double constant(const Splat& value) { return value.lanes[0]; }
  static double zero() { return 0.0; }
  static double add(double a, double b) { return a + b; }
  static double sub(double a, double b) { return a - b; }
  static double mul(double a, double b) { return a * b; }
  static double fmadd(double a, double b, double c) { return std::fma(a, b, c); }
  static double fnmadd(double a, double b, double c) { return std::fma(-a, b, c); }
  static double fmsub(double a, double b, double c) { return std::fma(a, b, -c); }
  static uint64_t bits(double a) { return bitCast<uint64_t>(a); }
  static double magnitude(double a) { return bitCast<double>(bits(a) & ~bits(-0.0)); }
  static double flipSigns(double a, double signs) { return bitCast<double>(bits(a) ^ bits(signs)); }
  // The next double towards zero from a magnitude.
  static double previous(double a) { return bitCast<double>(bits(a) - 1); }
  static uint64_t wordsOf(double a) { return bits(a); }
  static uint64_t addWords(uint64_t a, uint64_t b) { return a + b; }
  static bool oddLanes(uint64_t a) { return (a & 1) != 0; }
  static double signOfSecondBit(uint64_t a) { return bitCast<double>(((a >> 1) & 1) << 63); }
  // b where chosen, a elsewhere.
  static double blend(bool lane, double a, double b) { return lane ? b : a; }
  static bool below(double a, double b) { return a < b; }
  static bool notBelowOrEqual(double a, double b) { return !(a <= b); }
  static bool either(bool a, bool b) { return a || b; }
  static bool butNot(bool a, bool b) { return a && !b; }
  static int32_t bitsOf(bool a) { return a ? 1 : 0; }
  static int32_t bitsNotOf(bool a) { return a ? 0 : 1; }
};

#include "math/vector_trig/vector_trig_series.h"

}  // namespace

int32_t doubleDoubleFourPlain(const double* x, bool cosine, double* hi, double* lo) {
  int32_t unusable = 0;
  for (int32_t lane = 0; lane < 4; ++lane) {
    const double xs[1] = {x[lane]};
    double h[1];
    double l[1];
    unusable |= evaluateVectors<1>(xs, cosine ? 1 : 0, h, l) << lane;
    hi[lane] = h[0];
    lo[lane] = l[0];
  }
  return unusable;
}

}  // namespace vector_trig
