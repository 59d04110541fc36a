#pragma once
// Sines and cosines of whole arrays of doubles that are exactly the
// correctly rounded doubles correctly_rounded::sin and ::cos return, on
// every instruction level, computed mostly without calling them.
//
// The vector tiers compute each value as a double-double hi + lo, far more
// accurately than a double, and keep hi only when hi + lo (plus the error
// bound below) is within half the spacing around hi, which makes hi the
// nearest double; every other lane (about one in a hundred, and everything
// outside the range the vector reduction handles exactly) is handed to the
// scalar function.
//
// Tiers: Plain (vector_trig_plain.cpp, the scalar function value by value),
// Avx2 (vector_trig_avx2.cpp: AVX2 with FMA, four lanes per vector) and, for
// the doubles, Avx512 (vector_trig_avx512.cpp: eight lanes per vector, the
// very same operations); how the double-double is formed is said in
// vector_trig_setup.h.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace vector_trig {

// out[i] = correctly_rounded::sin(in[i]) (::cos) for i < count; in and out
// must not overlap.
void sines(const double* in, double* out, int32_t count);
void cosines(const double* in, double* out, int32_t count);

// out[i] = static_cast<float>(correctly_rounded::sin(in[i])) (::cos): only
// the float the double rounds to has to be right, which a plain double
// series decides for all but about one value in ten million (those, too,
// go to the scalar function).
void sinesToFloats(const double* in, float* out, int32_t count);
void cosinesToFloats(const double* in, float* out, int32_t count);

// The relative error bound the vector tiers allow for their double-double:
// |hi + lo - true value| < kErrorBound * |hi|, the scalar function's
// bound. Their own error is more than eight times smaller (the tests
// measure it).
constexpr double kErrorBound = 0x1p-66;

// The tiers, and their tables.
using ValuesEntry = void (*)(const double* in, double* out, int32_t count);
using FloatsEntry = void (*)(const double* in, float* out, int32_t count);
void sinesPlain(const double* in, double* out, int32_t count);
void cosinesPlain(const double* in, double* out, int32_t count);
void sinesToFloatsPlain(const double* in, float* out, int32_t count);
void cosinesToFloatsPlain(const double* in, float* out, int32_t count);
#if defined(VELMOR_X86)
namespace avx2 {
void sinesAvx2(const double* in, double* out, int32_t count);
void cosinesAvx2(const double* in, double* out, int32_t count);
void sinesToFloatsAvx2(const double* in, float* out, int32_t count);
void cosinesToFloatsAvx2(const double* in, float* out, int32_t count);
}  // namespace avx2
namespace avx512 {
void sinesAvx512(const double* in, double* out, int32_t count);
void cosinesAvx512(const double* in, double* out, int32_t count);
}  // namespace avx512
#endif
const simd::KernelTable<ValuesEntry>& sinesTable();
const simd::KernelTable<ValuesEntry>& cosinesTable();
const simd::KernelTable<FloatsEntry>& sinesToFloatsTable();
const simd::KernelTable<FloatsEntry>& cosinesToFloatsTable();

// For tests: the double-double a vector tier rounds, for four arguments
// (sine, or cosine when `cosine`). Returns a bit per lane (bit i for x[i])
// that the tier never uses, whatever lo is: arguments outside its
// reduction's range, non-finite ones, and those so near a zero of the
// function that the double-double is not accurate relative to the value.
// The plain tier takes the very same steps one lane at a time, its fused
// multiply-adds through std::fma.
using DoubleDoubleEntry = int32_t (*)(const double* x, bool cosine, double* hi, double* lo);
int32_t doubleDoubleFourPlain(const double* x, bool cosine, double* hi, double* lo);
#if defined(VELMOR_X86)
namespace avx2 {
int32_t doubleDoubleFourAvx2(const double* x, bool cosine, double* hi, double* lo);
}
namespace avx512 {
int32_t doubleDoubleFourAvx512(const double* x, bool cosine, double* hi, double* lo);
}
#endif
const simd::KernelTable<DoubleDoubleEntry>& doubleDoubleTable();

}  // namespace vector_trig
