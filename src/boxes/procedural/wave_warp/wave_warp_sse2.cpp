#include "boxes/procedural/wave_warp/wave_warp.h"
#include "boxes/procedural/wave_warp/wave_warp_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

VELMOR_LEVEL_BEGIN(Sse2)

namespace {

using namespace wave_warp;

// Low 32 bits of the lane products (SSE2 multiplies only lanes 0 and 2).
inline __m128i multiplyLow32(__m128i a, __m128i broadcast) {
  const __m128i even = _mm_mul_epu32(a, broadcast);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), broadcast);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Wave table indices of four coordinates: bits 16..23 of
// (coordinate >> 12) * strength - phase.
inline __m128i waveIndices(__m128i coordinates, __m128i strength, __m128i phase) {
  const __m128i product = multiplyLow32(_mm_srai_epi32(coordinates, 12), strength);
  return _mm_and_si128(_mm_srli_epi32(_mm_sub_epi32(product, phase), 16), _mm_set1_epi32(255));
}

}  // namespace

void waveWarpPixelsSse2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                        const int8_t* wave, const WaveFrame& f) {
  int32_t rowU = f.rowU;
  int32_t rowV = f.rowV;
  // Four columns at a time: their coordinates and wave indices in vectors,
  // then the table and source reads one by one.
  const __m128i strength = _mm_set1_epi32(f.strength);
  const __m128i phaseX = _mm_set1_epi32(f.phaseX);
  const __m128i phaseY = _mm_set1_epi32(f.phaseY);
  const __m128i stepU = _mm_set1_epi32(wrapMul(f.columnStepU, 4));
  const __m128i stepV = _mm_set1_epi32(wrapMul(f.columnStepV, 4));
  const __m128i laneU = _mm_set_epi32(wrapMul(f.columnStepU, 3), wrapMul(f.columnStepU, 2), f.columnStepU, 0);
  const __m128i laneV = _mm_set_epi32(wrapMul(f.columnStepV, 3), wrapMul(f.columnStepV, 2), f.columnStepV, 0);
  const int32_t vectorEnd = width & ~3;
  // The largest displacement either way (-16..15).
  constexpr int32_t kMaxShift = 16;
  for (int32_t r = 0; r < height; ++r) {
    rowU = wrapAdd(rowU, f.rowStepU);
    rowV = wrapAdd(rowV, f.rowStepV);
    int32_t q = 0;
    __m128i u = _mm_add_epi32(_mm_set1_epi32(rowU), laneU);
    __m128i v = _mm_add_epi32(_mm_set1_epi32(rowV), laneV);
    alignas(16) int32_t indexX[4];
    alignas(16) int32_t indexY[4];
    // Away from the source's edges the displaced pixel cannot wrap, so the
    // displacements become plain offsets from the undisplaced one.
    const bool rowAwayFromEdges = r >= kMaxShift && r < kWaveSourceHeight - kMaxShift;
    for (; q < vectorEnd; q += 4) {
      _mm_store_si128(reinterpret_cast<__m128i*>(indexX), waveIndices(u, strength, phaseX));
      _mm_store_si128(reinterpret_cast<__m128i*>(indexY), waveIndices(v, strength, phaseY));
      if (rowAwayFromEdges && q >= kMaxShift && q + 3 < kWaveSourceWidth - kMaxShift) {
        const uint32_t* undisplaced = source + r * kWaveSourceWidth + q;
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t dy = arithmeticShiftRight(wave[indexY[j]], 3);
          const int32_t dx = arithmeticShiftRight(wave[indexX[j]], 3);
          target[j] = undisplaced[dy * kWaveSourceWidth + j + dx];
        }
      } else {
        for (int32_t j = 0; j < 4; ++j) {
          const int32_t dy = arithmeticShiftRight(wave[indexY[j]], 3);
          const int32_t dx = arithmeticShiftRight(wave[indexX[j]], 3);
          target[j] = source[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth +
                                    ((q + j + dx) & (kWaveSourceWidth - 1))];
        }
      }
      target += 4;
      u = _mm_add_epi32(u, stepU);
      v = _mm_add_epi32(v, stepV);
    }
    // The last few columns, from the coordinates the vector part reached.
    int32_t su = wrapAdd(rowU, wrapMul(f.columnStepU, q));
    int32_t sv = wrapAdd(rowV, wrapMul(f.columnStepV, q));
    for (; q < width; ++q) {
      *target++ = wavePixel(source, wave, f, r, q, su, sv);
      su = wrapAdd(su, f.columnStepU);
      sv = wrapAdd(sv, f.columnStepV);
    }
  }
}

VELMOR_LEVEL_END(Sse2)

#endif
