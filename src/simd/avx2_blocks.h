#pragma once
// Small AVX2 building blocks shared by the level code of several kernels:
// avx2_blocks::transpose8 and so on, called from inside an Avx2 or Avx512
// level region (simd/level_code.h; the AVX-512 level includes AVX2). They
// are compiled for the AVX2 level, in its namespace.

#include <cstdint>

#include "simd/level_code.h"

#if defined(VELMOR_X86)

VELMOR_LEVEL_BEGIN(Avx2)

namespace avx2_blocks {

// Transposes an 8 x 8 block of pixels held as eight row vectors into eight
// column vectors (and back: the transpose is its own inverse).
inline void transpose8(__m256i (&m)[8]) {
  const __m256i t0 = _mm256_unpacklo_epi32(m[0], m[1]);
  const __m256i t1 = _mm256_unpackhi_epi32(m[0], m[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(m[2], m[3]);
  const __m256i t3 = _mm256_unpackhi_epi32(m[2], m[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(m[4], m[5]);
  const __m256i t5 = _mm256_unpackhi_epi32(m[4], m[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(m[6], m[7]);
  const __m256i t7 = _mm256_unpackhi_epi32(m[6], m[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
  const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
  const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
  const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
  const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
  m[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  m[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  m[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  m[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  m[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  m[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  m[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  m[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// target[k] = source[index lane k] for k = 0 .. 7, in that order. The
// indices come out of the register two per 64-bit half and are read one by
// one: on the processors measured this beats a gather.
inline void copyByIndex8(uint32_t* target, const uint32_t* source, __m256i index) {
  const __m128i front = _mm256_castsi256_si128(index);
  const __m128i back = _mm256_extracti128_si256(index, 1);
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(front));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(front, 1));
  const auto i45 = static_cast<uint64_t>(_mm_cvtsi128_si64(back));
  const auto i67 = static_cast<uint64_t>(_mm_extract_epi64(back, 1));
  target[0] = source[static_cast<uint32_t>(i01)];
  target[1] = source[i01 >> 32];
  target[2] = source[static_cast<uint32_t>(i23)];
  target[3] = source[i23 >> 32];
  target[4] = source[static_cast<uint32_t>(i45)];
  target[5] = source[i45 >> 32];
  target[6] = source[static_cast<uint32_t>(i67)];
  target[7] = source[i67 >> 32];
}

// The vector of source[index lane k]: the same one-by-one reads as
// copyByIndex8, put together in a register instead of stored. The index
// extraction is written out in both: shared through a small struct it
// measured 40 % slower in the dispersion and the wave warp.
__attribute__((always_inline)) inline __m256i fetchByIndex8(const uint32_t* source, __m256i index) {
  const __m128i front = _mm256_castsi256_si128(index);
  const __m128i back = _mm256_extracti128_si256(index, 1);
  const auto i01 = static_cast<uint64_t>(_mm_cvtsi128_si64(front));
  const auto i23 = static_cast<uint64_t>(_mm_extract_epi64(front, 1));
  const auto i45 = static_cast<uint64_t>(_mm_cvtsi128_si64(back));
  const auto i67 = static_cast<uint64_t>(_mm_extract_epi64(back, 1));
  __m128i low = _mm_cvtsi32_si128(static_cast<int>(source[static_cast<uint32_t>(i01)]));
  low = _mm_insert_epi32(low, static_cast<int>(source[i01 >> 32]), 1);
  low = _mm_insert_epi32(low, static_cast<int>(source[static_cast<uint32_t>(i23)]), 2);
  low = _mm_insert_epi32(low, static_cast<int>(source[i23 >> 32]), 3);
  __m128i high = _mm_cvtsi32_si128(static_cast<int>(source[static_cast<uint32_t>(i45)]));
  high = _mm_insert_epi32(high, static_cast<int>(source[i45 >> 32]), 1);
  high = _mm_insert_epi32(high, static_cast<int>(source[static_cast<uint32_t>(i67)]), 2);
  high = _mm_insert_epi32(high, static_cast<int>(source[i67 >> 32]), 3);
  return _mm256_set_m128i(high, low);
}

}  // namespace avx2_blocks

VELMOR_LEVEL_END(Avx2)

// The one name, from any namespace (a kernel's level code may sit in a
// namespace of its own).
namespace avx2_blocks = ::avx2::avx2_blocks;

#endif
