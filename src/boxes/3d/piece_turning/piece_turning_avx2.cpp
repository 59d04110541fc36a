// The AVX2 tier of piece_turning: the plain tier's products and sums in the
// same order, eight pieces at a time, lane by lane; then the projection and
// tests of the turned corners, still in the lanes.

#include <cstdint>

#include "boxes/3d/piece_turning/piece_turning.h"
#include "boxes/3d/piece_turning/piece_turning_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace piece_turning {
VELMOR_LEVEL_BEGIN(Avx2)

void turnPiecesAvx2(const float* cosines, const float* sines, const float* whole, const float* positions,
                    int32_t count, float* screen, uint8_t* drawable) {
  // Only the sign bit is set, so an exclusive or with it negates a lane, as the plain tier's -sg
  // and -cb do.
  const __m256 sign = _mm256_set1_ps(-0.0f);
  // A count of 12 would make the second pass read and write lanes 8 to 15, across the next axis's
  // entries and past the end of drawable.
  for (int32_t p = 0; p < count; p += 8) {
    const __m256 ca = _mm256_loadu_ps(cosines + p);
    const __m256 sa = _mm256_loadu_ps(sines + p);
    const __m256 cb = _mm256_loadu_ps(cosines + count + p);
    const __m256 sb = _mm256_loadu_ps(sines + count + p);
    const __m256 cg = _mm256_loadu_ps(cosines + 2 * count + p);
    const __m256 sg = _mm256_loadu_ps(sines + 2 * count + p);
    const __m256 cgsb = _mm256_mul_ps(cg, sb);
    const __m256 sgsb = _mm256_mul_ps(sg, sb);
    // The shared cgsb and sgsb round as in the plain tier, where cg * sb * sa also multiplies from
    // the left. Products and sums stay separate instructions: a fused one rounds once and could
    // give other floats.
    const __m256 m[3][3] = {
        {_mm256_mul_ps(cg, cb), _mm256_mul_ps(_mm256_xor_ps(sg, sign), cb), sb},
        {_mm256_sub_ps(_mm256_mul_ps(sg, ca), _mm256_mul_ps(cgsb, sa)),
         _mm256_add_ps(_mm256_mul_ps(sgsb, sa), _mm256_mul_ps(cg, ca)), _mm256_mul_ps(_mm256_xor_ps(cb, sign), sa)},
        {_mm256_add_ps(_mm256_mul_ps(cgsb, ca), _mm256_mul_ps(sg, sa)),
         _mm256_sub_ps(_mm256_mul_ps(cg, sa), _mm256_mul_ps(sgsb, ca)), _mm256_mul_ps(cb, ca)},
    };
    const __m256 position[3] = {_mm256_loadu_ps(positions + p), _mm256_loadu_ps(positions + count + p),
                                _mm256_loadu_ps(positions + 2 * count + p)};
    // Starts with every piece drawn; each corner can only clear lanes.
    __m256 drawn = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int32_t k = 0; k < 3; ++k) {
      const __m256 x = _mm256_loadu_ps(whole + (3 * k) * count + p);
      const __m256 y = _mm256_loadu_ps(whole + (3 * k + 1) * count + p);
      const __m256 z = _mm256_loadu_ps(whole + (3 * k + 2) * count + p);
      __m256 turned[3];
      for (int32_t row = 0; row < 3; ++row) {
        turned[row] = _mm256_add_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[row][0], x), _mm256_mul_ps(m[row][1], y)),
                          _mm256_mul_ps(m[row][2], z)),
            position[row]);
      }
      // Screen y grows downward with world y here, unlike the object box.
      const __m256 scale = _mm256_set1_ps(256.0f);
      // Multiplied before dividing, as the plain tier does: x = 10 at depth 20 gives 2560 / 20 +
      // 256 = 384. A depth of 0 gives an infinity or no number, which is stored all the same; the
      // depth test below clears that piece.
      const __m256 screenX =
          _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(turned[0], scale), turned[2]), _mm256_set1_ps(256.0f));
      const __m256 screenY =
          _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(turned[1], scale), turned[2]), _mm256_set1_ps(128.0f));
      _mm256_storeu_ps(screen + (2 * k) * count + p, screenX);
      _mm256_storeu_ps(screen + (2 * k + 1) * count + p, screenY);
      // Ordered comparisons: a corner that is not a number fails them, as
      // in projectPiece.
      const __m256 nearest = _mm256_cmp_ps(turned[2], _mm256_set1_ps(kNearestDepth), _CMP_GT_OQ);
      // Strict on all four sides: a corner at exactly x = -150 or x = 662 is outside.
      const __m256 inside = _mm256_and_ps(
          _mm256_and_ps(_mm256_cmp_ps(screenX, _mm256_set1_ps(kGuardTopLeft), _CMP_GT_OQ),
                        _mm256_cmp_ps(screenX, _mm256_set1_ps(kGuardRight), _CMP_LT_OQ)),
          _mm256_and_ps(_mm256_cmp_ps(screenY, _mm256_set1_ps(kGuardTopLeft), _CMP_GT_OQ),
                        _mm256_cmp_ps(screenY, _mm256_set1_ps(kGuardBottom), _CMP_LT_OQ)));
      drawn = _mm256_and_ps(drawn, _mm256_and_ps(nearest, inside));
    }
    // Bit j is the sign bit of lane j, thus piece p + j: lanes = 5 marks pieces p and p + 2 as
    // drawable and writes 0 for the other six.
    const int lanes = _mm256_movemask_ps(drawn);
    for (int32_t j = 0; j < 8; ++j) drawable[p + j] = static_cast<uint8_t>((lanes >> j) & 1);
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace piece_turning

#endif
