/*
 * Casts the node grid against the sphere in two passes per node row. The first turns a buffer of
 * ray directions, four at a time, into hit points, texture rows and hit masks; the second walks
 * the columns one by one, because the azimuth is scalar, and writes the grid. The buffers are
 * reused for every row, so the second pass must finish before the next row begins.
 */
#include "boxes/procedural/ball_rays/ball_rays.h"
#include "boxes/procedural/ball_rays/ball_rays_setup.h"
#include "boxes/procedural/node_rays/node_rays.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace ball_rays {
VELMOR_LEVEL_BEGIN(Avx2)

using node_rays::kNodeRowLanes;
using node_rays::NodeRayRow;

// castSphereRay four rays at a time, the same operations in the same order;
// only the azimuth's arc tangent is taken one hit at a time.
void castBallNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  const __m256d camX = _mm256_set1_pd(cam.x);
  const __m256d camY = _mm256_set1_pd(cam.y);
  const __m256d camZ = _mm256_set1_pd(cam.z);
  // This term depends on the camera alone, so it is formed once for the whole grid. It is negative
  // when the camera is inside the sphere: at the origin it is -25000000.
  const float qcScalar = static_cast<float>(static_cast<double>(cam.x) * cam.x + static_cast<double>(cam.y) * cam.y +
                                            static_cast<double>(cam.z) * cam.z - kRadius * kRadius);
  const __m256d qc = _mm256_set1_pd(qcScalar);
  const __m256d zero = _mm256_setzero_pd();
  NodeRayRow rays;
  alignas(32) double hitX[kNodeRowLanes];
  alignas(32) double hitY[kNodeRowLanes];
  alignas(32) int32_t rowV[kNodeRowLanes];
  int32_t hits[kNodeRowLanes / 4];
  for (int32_t row = 0; row < NodeGrid::kRows; ++row) {
    node_rays::avx2::nodeRayRowAvx2(axes, row * 8, rays);
    for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
      const __m256d nx = _mm256_load_pd(rays.x + lane);
      const __m256d ny = _mm256_load_pd(rays.y + lane);
      const __m256d nz = _mm256_load_pd(rays.z + lane);
      // The trip through single precision and back matches the float qa of castSphereRay; without
      // it the last bits of a hit could differ between tiers.
      const __m256d qa = _mm256_cvtps_pd(_mm256_cvtpd_ps(
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz))));
      const __m256d qb = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(
          _mm256_set1_pd(2.0),
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, camX), _mm256_mul_pd(ny, camY)), _mm256_mul_pd(nz, camZ)))));
      const __m256d qbSquared = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(qb, qb)));
      const __m256d disc = _mm256_sub_pd(qbSquared, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), qa), qc));
      // The ordered compare is false for NaN, so such lanes count as misses. Lanes with a negative
      // disc go on through the square root and carry NaN, which the mask keeps out of the grid.
      __m256d hit = _mm256_cmp_pd(disc, zero, _CMP_GT_OQ);
      const __m256d s = _mm256_sqrt_pd(disc);
      const __m256d twoQa = _mm256_mul_pd(_mm256_set1_pd(2.0), qa);
      const __m256d minusQb = _mm256_xor_pd(qb, _mm256_set1_pd(-0.0));
      __m256d along = _mm256_div_pd(_mm256_sub_pd(minusQb, s), twoQa);
      // Both roots are computed and the far one replaces a near one behind the camera. From the
      // origin with a unit ray, qb is 0 and s is 10000, so -5000 gives way to 5000.
      along = _mm256_blendv_pd(along, _mm256_div_pd(_mm256_sub_pd(s, qb), twoQa),
                               _mm256_cmp_pd(along, zero, _CMP_LT_OQ));
      hit = _mm256_and_pd(hit, _mm256_cmp_pd(along, zero, _CMP_GT_OQ));
      hits[lane / 4] = _mm256_movemask_pd(hit);
      _mm256_store_pd(hitX + lane, _mm256_add_pd(camX, _mm256_mul_pd(along, nx)));
      _mm256_store_pd(hitY + lane, _mm256_add_pd(camY, _mm256_mul_pd(along, ny)));
      const __m256d hz = _mm256_add_pd(camZ, _mm256_mul_pd(along, nz));
      // The row is 16.16 fixed point: a hit at height 2500 gives 4915200, which is texel row 75.
      _mm_store_si128(reinterpret_cast<__m128i*>(rowV + lane),
                      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(hz, _mm256_set1_pd(9830400.0)),
                                                        _mm256_set1_pd(kRadius))));
    }
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      // Each mask holds four columns, lowest bit first: column 6 is bit 2 of hits[1].
      if ((hits[col / 4] >> (col % 4) & 1) == 0) {
        grid.set(col, row, 0x7F000000, 0x7F000000, 256);
        continue;
      }
      grid.set(col, row, azimuthColumn(hitX[col], hitY[col]), rowV[col], 0);
    }
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace ball_rays

#endif
