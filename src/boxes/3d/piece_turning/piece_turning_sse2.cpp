// The SSE2 tier of piece_turning: each piece turned as the plain tier turns
// it, its three corners projected side by side (a fourth lane of no use,
// inside the band): the same products, quotients and sums as one corner at
// a time.

#include <cstdint>

#include "boxes/3d/piece_turning/piece_turning.h"
#include "boxes/3d/piece_turning/piece_turning_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace piece_turning {
VELMOR_LEVEL_BEGIN(Sse2)

void turnPiecesSse2(const float* cosines, const float* sines, const float* whole, const float* positions,
                    int32_t count, float* screen, uint8_t* drawable) {
  for (int32_t p = 0; p < count; ++p) {
    float c[3][3];
    turnPiece(cosines, sines, whole, positions, count, p, c);
    const __m128 x = _mm_setr_ps(c[0][0], c[1][0], c[2][0], 0.0f);
    const __m128 y = _mm_setr_ps(c[0][1], c[1][1], c[2][1], 0.0f);
    const __m128 z = _mm_setr_ps(c[0][2], c[1][2], c[2][2], 1.0f);
    const __m128 scale = _mm_set1_ps(256.0f);
    const __m128 screenX = _mm_add_ps(_mm_div_ps(_mm_mul_ps(x, scale), z), _mm_set1_ps(256.0f));
    const __m128 screenY = _mm_add_ps(_mm_div_ps(_mm_mul_ps(y, scale), z), _mm_set1_ps(128.0f));
    const __m128 inside = _mm_and_ps(
        _mm_and_ps(_mm_cmpgt_ps(screenX, _mm_set1_ps(kGuardTopLeft)), _mm_cmplt_ps(screenX, _mm_set1_ps(kGuardRight))),
        _mm_and_ps(_mm_cmpgt_ps(screenY, _mm_set1_ps(kGuardTopLeft)),
                   _mm_cmplt_ps(screenY, _mm_set1_ps(kGuardBottom))));
    // The fourth lane's depth of 1 is not beyond the nearest: left out.
    const __m128 beyond = _mm_cmpgt_ps(z, _mm_set1_ps(kNearestDepth));
    drawable[p] = (_mm_movemask_ps(_mm_and_ps(inside, beyond)) & 0x7) == 0x7 ? 1 : 0;
    alignas(16) float xs[4];
    alignas(16) float ys[4];
    _mm_store_ps(xs, screenX);
    _mm_store_ps(ys, screenY);
    for (int32_t k = 0; k < 3; ++k) {
      screen[(2 * k) * count + p] = xs[k];
      screen[(2 * k + 1) * count + p] = ys[k];
    }
  }
}

VELMOR_LEVEL_END(Sse2)
}  // namespace piece_turning

#endif
