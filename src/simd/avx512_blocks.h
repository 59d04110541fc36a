#pragma once
// Small AVX-512 building blocks shared by the level code of several
// kernels: avx512_blocks::loadFour and so on, called from inside an
// Avx512 level region (simd/level_code.h), for which they are compiled.

#include <cstdint>

#include "simd/level_code.h"

#if defined(VELMOR_X86)

VELMOR_LEVEL_BEGIN(Avx512)

namespace avx512_blocks {

inline __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Four pixels from each of four places, one place per 128-bit lane.
inline __m512i loadFour(const uint32_t* p0, const uint32_t* p1, const uint32_t* p2,
                                      const uint32_t* p3) {
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(load(p0)), load(p1), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(load(p2)), load(p3), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The inverse of loadFour.
inline void storeFour(uint32_t* p0, uint32_t* p1, uint32_t* p2, uint32_t* p3, __m512i v) {
  store(p0, _mm512_castsi512_si128(v));
  store(p1, _mm512_extracti32x4_epi32(v, 1));
  store(p2, _mm512_extracti32x4_epi32(v, 2));
  store(p3, _mm512_extracti32x4_epi32(v, 3));
}

}  // namespace avx512_blocks

VELMOR_LEVEL_END(Avx512)

// The one name, from any namespace (a kernel's level code may sit in a
// namespace of its own).
namespace avx512_blocks = ::avx512::avx512_blocks;

#endif
