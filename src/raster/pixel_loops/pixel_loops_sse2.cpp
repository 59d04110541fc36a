/*
 * Runs the pixel operations on whole vectors in place, then passes the remaining pixels and the
 * unchanged argument to the matching plain loop. The index i carries over from one to the other,
 * so each pixel is processed exactly once. Loads and stores are unaligned, so the array needs no
 * 16-byte alignment.
 */
#include "raster/pixel.h"
#include "raster/pixel_loops/pixel_loops.h"

#if defined(VELMOR_X86)

namespace pixel_loops {
VELMOR_LEVEL_BEGIN(Sse2)

namespace {

constexpr int64_t kPixelsPerVector = 4;
const __m128i kColourMask = _mm_set1_epi32(0x00FFFFFF);

__m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The level in every channel, 0 in the spare byte.
__m128i levelVector(int32_t level) {
  const uint32_t v = static_cast<uint32_t>(level);
  return _mm_set1_epi32(static_cast<int32_t>(makePixel(v, v, v)));
}

}  // namespace

void fadeSse2(uint32_t* pixels, int64_t count, int32_t factor) {
  // For a factor outside 0..256 this stays 0, and fadePlain takes the whole array.
  int64_t i = 0;
  // Each channel goes to the high byte of a 16-bit lane (v << 8); the high
  // half of its product with the factor is then (v * factor) >> 8, which
  // never exceeds 255 for factors 0..256.
  if (factor >= 0 && factor <= 256) {
    const __m128i f = _mm_set1_epi16(static_cast<int16_t>(factor));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 * kPixelsPerVector <= count; i += 2 * kPixelsPerVector) {
      const __m128i a = load(pixels + i);
      const __m128i b = load(pixels + i + kPixelsPerVector);
      // Zero as the first operand puts each byte in the upper half of its lane: 200 at factor 128
      // gives (51200 * 128) >> 16 = 100.
      const __m128i aLow = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), f);
      const __m128i aHigh = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), f);
      const __m128i bLow = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, b), f);
      const __m128i bHigh = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, b), f);
      // Packing low before high restores the pixel order; the mask clears the spare byte, which
      // was scaled along with the channels.
      store(pixels + i, _mm_and_si128(_mm_packus_epi16(aLow, aHigh), kColourMask));
      store(pixels + i + kPixelsPerVector, _mm_and_si128(_mm_packus_epi16(bLow, bHigh), kColourMask));
    }
  }
  fadePlain(pixels + i, count - i, factor);
}

void invertSse2(uint32_t* pixels, int64_t count) {
  int64_t i = 0;
  const __m128i white = _mm_set1_epi32(0x00FFFFFF);
  for (; i + kPixelsPerVector <= count; i += kPixelsPerVector) {
    // Subtracts whole 32-bit words, as invertPlain does, so both agree even when the spare byte is
    // not 0.
    store(pixels + i, _mm_sub_epi32(white, load(pixels + i)));
  }
  invertPlain(pixels + i, count - i);
}

void subLevelSse2(uint32_t* pixels, int64_t count, int32_t level) {
  int64_t i = 0;
  const __m128i l = levelVector(level);
  for (; i + kPixelsPerVector <= count; i += kPixelsPerVector) {
    // Bytes saturate separately, so 10 minus 20 gives 0 without borrowing from the next channel.
    // The level's spare byte is 0, so only the mask clears the pixel's own.
    store(pixels + i, _mm_and_si128(_mm_subs_epu8(load(pixels + i), l), kColourMask));
  }
  subLevelPlain(pixels + i, count - i, level);
}

void addLevelSse2(uint32_t* pixels, int64_t count, int32_t level) {
  int64_t i = 0;
  const __m128i l = levelVector(level);
  for (; i + kPixelsPerVector <= count; i += kPixelsPerVector) {
    // Saturation caps 250 plus 20 at 255 with no carry into the next channel.
    store(pixels + i, _mm_and_si128(_mm_adds_epu8(load(pixels + i), l), kColourMask));
  }
  addLevelPlain(pixels + i, count - i, level);
}

VELMOR_LEVEL_END(Sse2)
}  // namespace pixel_loops

#endif
