// The AVX-512 tier of weighted_add_span: sixteen pixels at a time.

#include <cstdint>

#include "raster/weighted_add_span/weighted_add_span.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace weighted_add_span {
VELMOR_LEVEL_BEGIN(Avx512)

void addWeightedSpanAvx512(const uint32_t* source, int32_t u, int32_t step, uint32_t* destination, int32_t count,
                           uint32_t weight) {
  const __m512i byteFields = _mm512_set1_epi32(0x00FF00FF);
  const __m512i weights = _mm512_set1_epi16(static_cast<int16_t>(weight));
  const __m512i rgb = _mm512_set1_epi32(0x00FFFFFF);
  // Lane j's column position u + j * step, then sixteen steps per round.
  __m512i position = _mm512_add_epi32(_mm512_set1_epi32(u), _mm512_mullo_epi32(_mm512_set1_epi32(step),
                                                                               _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                                                                 9, 10, 11, 12, 13, 14, 15)));
  const __m512i advance = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(step) * 16u));
  for (int32_t x = 0; x < count; x += 16) {
    const __mmask16 inside = count - x >= 16 ? static_cast<__mmask16>(0xFFFF)
                                             : static_cast<__mmask16>((1u << (count - x)) - 1u);
    const __m512i columns = _mm512_srai_epi32(position, 16);
    const __m512i pixel = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, columns, source, 4);
    // (channel * weight) >> 8 in 16-bit lanes: red and blue from the
    // pixel's byte fields, green (and the spare byte) from the word
    // shifted down by one byte.
    const __m512i redBlue = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(pixel, byteFields), weights), 8);
    const __m512i green = _mm512_srli_epi16(
        _mm512_mullo_epi16(_mm512_and_si512(_mm512_srli_epi32(pixel, 8), byteFields), weights), 8);
    const __m512i weighted = _mm512_or_si512(redBlue, _mm512_slli_epi32(green, 8));
    const __mmask16 drawn = _mm512_mask_test_epi32_mask(inside, pixel, pixel);
    const __m512i old = _mm512_maskz_loadu_epi32(drawn, destination + x);
    const __m512i sum = _mm512_and_si512(_mm512_adds_epu8(old, weighted), rgb);
    _mm512_mask_storeu_epi32(destination + x, drawn, sum);
    position = _mm512_add_epi32(position, advance);
  }
}

VELMOR_LEVEL_END(Avx512)
}  // namespace weighted_add_span

#endif
