// The AVX2 tier of node_rays: four rays of a node row at a time.

#include "boxes/procedural/node_rays/node_rays.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace node_rays {
VELMOR_LEVEL_BEGIN(Avx2)

void nodeRayRowAvx2(const CameraAxes& axes, int32_t gy, NodeRayRow& row) {
  const double yr = gy - 128;
  // The row's and the frame's terms are the same products nodeRay forms,
  // added in the same order.
  const __m256d rowX = _mm256_set1_pd(yr * axes.sy.x);
  const __m256d rowY = _mm256_set1_pd(yr * axes.sy.y);
  const __m256d rowZ = _mm256_set1_pd(yr * axes.sy.z);
  const __m256d aheadX = _mm256_set1_pd(256.0 * axes.forward.x);
  const __m256d aheadY = _mm256_set1_pd(256.0 * axes.forward.y);
  const __m256d aheadZ = _mm256_set1_pd(256.0 * axes.forward.z);
  const __m256d sxX = _mm256_set1_pd(axes.sx.x);
  const __m256d sxY = _mm256_set1_pd(axes.sx.y);
  const __m256d sxZ = _mm256_set1_pd(axes.sx.z);
  for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
    const __m256d x = _mm256_setr_pd(lane * 8 - 256, lane * 8 - 248, lane * 8 - 240, lane * 8 - 232);
    const __m256d dx = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, sxX), rowX), aheadX);
    const __m256d dy = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, sxY), rowY), aheadY);
    const __m256d dz = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, sxZ), rowZ), aheadZ);
    const __m256d length = _mm256_sqrt_pd(
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
    _mm256_store_pd(row.x + lane, _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(dx, length))));
    _mm256_store_pd(row.y + lane, _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(dy, length))));
    _mm256_store_pd(row.z + lane, _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(dz, length))));
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace node_rays

#endif
