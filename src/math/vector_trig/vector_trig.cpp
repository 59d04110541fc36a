/*
 * Ties each array function to its implementations per instruction level: an entry point hands its
 * table to simd::pick and calls the chosen kernel with its own arguments unchanged. The tables are
 * function-local statics, so each is initialised before a caller, even another static initialiser,
 * gets the reference.
 */
#include "math/vector_trig/vector_trig.h"

namespace vector_trig {

const simd::KernelTable<ValuesEntry>& sinesTable() {
  static const simd::KernelTable<ValuesEntry> table{
      .plain = sinesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::sinesAvx2,
      .avx512 = avx512::sinesAvx512,
#endif
  };
  return table;
}

const simd::KernelTable<ValuesEntry>& cosinesTable() {
  static const simd::KernelTable<ValuesEntry> table{
      .plain = cosinesPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::cosinesAvx2,
      .avx512 = avx512::cosinesAvx512,
#endif
  };
  return table;
}

// Only the double results have an Avx512 tier, so that member is left to its default here and a
// choice from this table must not assume it is filled in.
const simd::KernelTable<FloatsEntry>& sinesToFloatsTable() {
  static const simd::KernelTable<FloatsEntry> table{
      .plain = sinesToFloatsPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::sinesToFloatsAvx2,
#endif
  };
  return table;
}

const simd::KernelTable<FloatsEntry>& cosinesToFloatsTable() {
  static const simd::KernelTable<FloatsEntry> table{
      .plain = cosinesToFloatsPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::cosinesToFloatsAvx2,
#endif
  };
  return table;
}

const simd::KernelTable<DoubleDoubleEntry>& doubleDoubleTable() {
  static const simd::KernelTable<DoubleDoubleEntry> table{
      .plain = doubleDoubleFourPlain,
#if defined(VELMOR_X86)
      .avx2 = avx2::doubleDoubleFourAvx2,
      .avx512 = avx512::doubleDoubleFourAvx512,
#endif
  };
  return table;
}

// The level is picked once per call, not per value. Any count works: with the Avx2 entry, 7 values
// run as one vector of four, then three padded with 1.0 in a local buffer, so nothing past the
// arrays is touched.
void sines(const double* in, double* out, int32_t count) { simd::pick(sinesTable())(in, out, count); }
void cosines(const double* in, double* out, int32_t count) { simd::pick(cosinesTable())(in, out, count); }
void sinesToFloats(const double* in, float* out, int32_t count) { simd::pick(sinesToFloatsTable())(in, out, count); }
void cosinesToFloats(const double* in, float* out, int32_t count) {
  simd::pick(cosinesToFloatsTable())(in, out, count);
}

}  // namespace vector_trig
