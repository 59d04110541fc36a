#include "math/vector_trig/vector_trig.h"

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace vector_trig {

#if defined(VELMOR_X86)
#define VELMOR_TRIG_TIERS(name) avx2::name##Avx2, avx512::name##Avx512
#define VELMOR_TRIG_AVX2_TIER(name) avx2::name##Avx2, nullptr
#else
#define VELMOR_TRIG_TIERS(name) nullptr, nullptr
#define VELMOR_TRIG_AVX2_TIER(name) nullptr, nullptr
#endif

const simd::KernelTable<ValuesEntry>& sinesTiers() {
  static const simd::KernelTable<ValuesEntry> table{sinesPlain, nullptr, nullptr, VELMOR_TRIG_TIERS(sines)};
  return table;
}

const simd::KernelTable<ValuesEntry>& cosinesTiers() {
  static const simd::KernelTable<ValuesEntry> table{cosinesPlain, nullptr, nullptr, VELMOR_TRIG_TIERS(cosines)};
  return table;
}

const simd::KernelTable<FloatsEntry>& sinesToFloatsTiers() {
  static const simd::KernelTable<FloatsEntry> table{sinesToFloatsPlain, nullptr, nullptr,
                                                    VELMOR_TRIG_AVX2_TIER(sinesToFloats)};
  return table;
}

const simd::KernelTable<FloatsEntry>& cosinesToFloatsTiers() {
  static const simd::KernelTable<FloatsEntry> table{cosinesToFloatsPlain, nullptr, nullptr,
                                                    VELMOR_TRIG_AVX2_TIER(cosinesToFloats)};
  return table;
}

const simd::KernelTable<DoubleDoubleEntry>& doubleDoubleTiers() {
  static const simd::KernelTable<DoubleDoubleEntry> table{nullptr, nullptr, nullptr,
                                                          VELMOR_TRIG_TIERS(doubleDoubleFour)};
  return table;
}

void sines(const double* in, double* out, int32_t count) { simd::pick(sinesTiers())(in, out, count); }
void cosines(const double* in, double* out, int32_t count) { simd::pick(cosinesTiers())(in, out, count); }
void sinesToFloats(const double* in, float* out, int32_t count) { simd::pick(sinesToFloatsTiers())(in, out, count); }
void cosinesToFloats(const double* in, float* out, int32_t count) {
  simd::pick(cosinesToFloatsTiers())(in, out, count);
}

}  // namespace vector_trig
