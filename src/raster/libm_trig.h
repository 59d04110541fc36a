#pragma once
// Sines and cosines of whole arrays of doubles that are exactly the
// correctly rounded doubles correctly_rounded::sin and ::cos return, on
// every instruction level, computed mostly without calling them.
//
// The fast path computes each value as a double-double hi + lo, far more
// accurately than a double, and keeps hi only when hi + lo (plus the error
// bound below) is within half the spacing around hi, which makes hi the
// nearest double; every other lane (about one in a hundred, and everything
// outside the range the fast reduction handles exactly) is handed to the
// scalar function.
//
// The fast path needs AVX2 and FMA (cpu_features), and takes eight lanes
// per vector instead of four where the processor has AVX-512; elsewhere the
// functions call the scalar function value by value.

#include <cstdint>

namespace libm_trig {

// out[i] = correctly_rounded::sin(in[i]) (::cos) for i < count; in and out
// must not overlap.
void sines(const double* in, double* out, int32_t count);
void cosines(const double* in, double* out, int32_t count);

// The same by the scalar function, one value at a time.
void sinesPlain(const double* in, double* out, int32_t count);
void cosinesPlain(const double* in, double* out, int32_t count);

// out[i] = static_cast<float>(correctly_rounded::sin(in[i])) (::cos): only
// the float the double rounds to has to be right, which a plain double
// series decides for all but about one value in ten million (those, too,
// go to the scalar function).
void sinesToFloats(const double* in, float* out, int32_t count);
void cosinesToFloats(const double* in, float* out, int32_t count);
void sinesToFloatsPlain(const double* in, float* out, int32_t count);
void cosinesToFloatsPlain(const double* in, float* out, int32_t count);

// The relative error bound the fast path allows for its double-double:
// |hi + lo - true value| < kErrorBound * |hi|, the scalar function's
// bound. Its own error is some thirty times smaller (the tests measure it).
constexpr double kErrorBound = 0x1p-64;

// For tests: the double-double the fast path rounds, for four arguments
// (sine, or cosine when `cosine`). Returns a bit per lane (bit i for x[i])
// that the fast path never uses, whatever lo is: arguments outside its
// reduction's range, non-finite ones, and those so near a zero of the
// function that the double-double is not accurate relative to the value.
// Returns 0xF and leaves hi and lo alone without AVX2 and FMA.
int32_t doubleDoubleFour(const double* x, bool cosine, double* hi, double* lo);

}  // namespace libm_trig
