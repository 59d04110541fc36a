// The AVX2 tier of weighted_add_span: eight pixels at a time.

#include <cstdint>

#include "raster/weighted_add_span/weighted_add_span.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace weighted_add_span {
VELMOR_LEVEL_BEGIN(Avx2)

void addWeightedSpanAvx2(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                         uint32_t weight) {
  const __m256i byteFields = _mm256_set1_epi32(0x00FF00FF);
  const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(weight));
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int* base = reinterpret_cast<const int*>(source);
  // Lane j's column position u + j * step, then eight steps per round.
  __m256i position = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(_mm256_set1_epi32(step), lanes));
  const __m256i advance = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(step) * 8u));
  for (int32_t x = 0; x < count; x += 8) {
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - x), lanes);
    const __m256i columns = _mm256_srai_epi32(position, 16);
    const __m256i pixel = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, columns, inside, 4);
    // (channel * weight) >> 8 in 16-bit lanes: red and blue from the
    // pixel's byte fields, green (and the spare byte) from the word
    // shifted down by one byte.
    const __m256i redBlue = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(pixel, byteFields), weights), 8);
    const __m256i green = _mm256_srli_epi16(
        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(pixel, 8), byteFields), weights), 8);
    const __m256i weighted = _mm256_or_si256(redBlue, _mm256_slli_epi32(green, 8));
    const __m256i drawn =
        _mm256_andnot_si256(_mm256_cmpeq_epi32(pixel, _mm256_setzero_si256()), inside);
    int* row = reinterpret_cast<int*>(destination + x);
    const __m256i old = _mm256_maskload_epi32(row, drawn);
    const __m256i sum = _mm256_and_si256(_mm256_adds_epu8(old, weighted), rgb);
    _mm256_maskstore_epi32(row, drawn, sum);
    position = _mm256_add_epi32(position, advance);
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace weighted_add_span

#endif
