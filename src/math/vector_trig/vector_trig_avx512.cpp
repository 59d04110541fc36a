// The AVX-512 tier of vector_trig: the double-double of the AVX2 tier
// (vector_trig_series.h), eight lanes per vector, with mask registers in
// place of sign-bit lanes.

#include <cstdint>

#include "math/correctly_rounded.h"
#include "math/vector_trig/vector_trig.h"
#include "math/vector_trig/vector_trig_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace vector_trig {
VELMOR_LEVEL_BEGIN(Avx512)
namespace {

// Eight lanes per vector; a choice of lanes is a mask register.
struct Width {
  using Doubles = __m512d;
  using Words = __m512i;
  using Lanes = __mmask8;
  using LaneBits = uint32_t;
  static constexpr int32_t kLanes = 8;
  static Doubles constant(const Splat& value) { return _mm512_set1_pd(value.lanes[0]); }
  static Doubles zero() { return _mm512_setzero_pd(); }
  static Doubles add(Doubles a, Doubles b) { return _mm512_add_pd(a, b); }
  static Doubles sub(Doubles a, Doubles b) { return _mm512_sub_pd(a, b); }
  static Doubles mul(Doubles a, Doubles b) { return _mm512_mul_pd(a, b); }
  static Doubles fmadd(Doubles a, Doubles b, Doubles c) { return _mm512_fmadd_pd(a, b, c); }
  static Doubles fnmadd(Doubles a, Doubles b, Doubles c) { return _mm512_fnmadd_pd(a, b, c); }
  static Doubles fmsub(Doubles a, Doubles b, Doubles c) { return _mm512_fmsub_pd(a, b, c); }
  static Doubles magnitude(Doubles a) { return _mm512_andnot_pd(constant(kSignBit), a); }
  static Doubles flipSigns(Doubles a, Doubles signs) { return _mm512_xor_pd(a, signs); }
  // The next double towards zero from a magnitude.
  static Doubles previous(Doubles a) {
    return _mm512_castsi512_pd(_mm512_sub_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(1)));
  }
  static Words wordsOf(Doubles a) { return _mm512_castpd_si512(a); }
  static Words addWords(Words a, Words b) { return _mm512_add_epi64(a, b); }
  // The lanes whose word is odd; the sign bits of words' second bits.
  static Lanes oddLanes(Words a) { return _mm512_test_epi64_mask(a, _mm512_set1_epi64(1)); }
  static Doubles signOfSecondBit(Words a) {
    return _mm512_castsi512_pd(_mm512_slli_epi64(_mm512_srli_epi64(a, 1), 63));
  }
  // b in the lanes chosen, a in the others.
  static Doubles blend(Lanes lanes, Doubles a, Doubles b) { return _mm512_mask_blend_pd(lanes, a, b); }
  static Lanes below(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
  static Lanes notBelowOrEqual(Doubles a, Doubles b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLE_UQ); }
  static Lanes either(Lanes a, Lanes b) { return a | b; }
  static Lanes butNot(Lanes a, Lanes b) { return a & static_cast<Lanes>(~b); }
  static LaneBits bitsOf(Lanes a) { return a; }
  static LaneBits bitsNotOf(Lanes a) { return static_cast<Lanes>(~a); }
};

#include "math/vector_trig/vector_trig_series.h"

// Values in[index ... index + 8 kVectors) into out, listing the lanes left
// to the scalar function; only the lanes of `present` in the last vector
// are read and written (the others take 1.0, which the fast path takes).
template <int32_t kVectors>
inline void laneGroup(const double* in, double* out, int32_t index, __m512i quadrantShift,
                      __mmask8 present, int32_t* list, int32_t& length) {
  __m512d x[kVectors];
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __mmask8 lanes = j == kVectors - 1 ? present : static_cast<__mmask8>(0xFF);
    x[j] = _mm512_mask_loadu_pd(Width::constant(kOne), lanes, in + index + 8 * j);
  }
  __m512d hi[kVectors];
  const uint32_t scalar = lanesForTheScalar<kVectors>(x, quadrantShift, hi);
  _Pragma("GCC unroll 4")
  for (int32_t j = 0; j < kVectors; ++j) {
    const __mmask8 lanes = j == kVectors - 1 ? present : static_cast<__mmask8>(0xFF);
    _mm512_mask_storeu_pd(out + index + 8 * j, lanes, hi[j]);
    // The indices of the lanes for the scalar function, packed to the front.
    const __mmask8 listed = static_cast<__mmask8>(scalar >> (8 * j)) & lanes;
    const __m256i indices =
        _mm256_add_epi32(_mm256_set1_epi32(index + 8 * j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + length), _mm256_maskz_compress_epi32(listed, indices));
    length += __builtin_popcount(static_cast<uint32_t>(listed));
  }
}

// The AVX2 tier's evaluateArray, eight lanes per vector; the values beyond
// the last whole vector are read and written under a mask.
void evaluateArray(const double* in, double* out, int32_t count, bool cosine) {
  const __m512i quadrantShift = _mm512_set1_epi64(cosine ? 1 : 0);
  constexpr int32_t kGroup = 8 * kWidestGroup;
  constexpr int32_t kBlock = 4 * kGroup;
  int32_t list[kBlock + 8];
  for (int32_t start = 0; start < count; start += kBlock) {
    const int32_t end = count - start < kBlock ? count : start + kBlock;
    int32_t length = 0;
    int32_t i = start;
    for (; i + kGroup <= end; i += kGroup) laneGroup<kWidestGroup>(in, out, i, quadrantShift, 0xFF, list, length);
    // The rest of the block: as many vectors side by side as there are, the
    // last one perhaps partly.
    const int32_t rest = end - i;
    const auto present = static_cast<__mmask8>(0xFFu >> ((8 - rest % 8) % 8));
    if (rest > 24) {
      laneGroup<4>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 16) {
      laneGroup<3>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 8) {
      laneGroup<2>(in, out, i, quadrantShift, present, list, length);
    } else if (rest > 0) {
      laneGroup<1>(in, out, i, quadrantShift, present, list, length);
    }
    for (int32_t k = 0; k < length; ++k) {
      const int32_t at = list[k];
      out[at] = cosine ? correctly_rounded::cos(in[at]) : correctly_rounded::sin(in[at]);
    }
  }
}

}  // namespace

void sinesAvx512(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, false); }
void cosinesAvx512(const double* in, double* out, int32_t count) { evaluateArray(in, out, count, true); }

int32_t doubleDoubleFourAvx512(const double* x, bool cosine, double* hi, double* lo) {
  const __mmask8 four = 0x0F;
  const __m512d xs[1] = {_mm512_mask_loadu_pd(Width::constant(kOne), four, x)};
  __m512d h[1];
  __m512d l[1];
  const uint32_t unusable = evaluateVectors<1>(xs, _mm512_set1_epi64(cosine ? 1 : 0), h, l);
  _mm512_mask_storeu_pd(hi, four, h[0]);
  _mm512_mask_storeu_pd(lo, four, l[0]);
  return static_cast<int32_t>(unusable & 0xF);
}

VELMOR_LEVEL_END(Avx512)
}  // namespace vector_trig

#endif
