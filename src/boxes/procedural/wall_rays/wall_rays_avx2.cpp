#include "boxes/procedural/node_rays/node_rays.h"
#include "boxes/procedural/wall_rays/wall_rays.h"
#include "boxes/procedural/wall_rays/wall_rays_setup.h"
#include "math/vector_trig/vector_trig.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace wall_rays {
VELMOR_LEVEL_BEGIN(Avx2)

using node_rays::kNodeRowLanes;
using node_rays::NodeRayRow;

namespace {

// The low word of the 64-bit truncation, four at a time: the 32-bit
// conversion agrees wherever the value fits, and the lanes where it gives
// "integer indefinite" are redone one at a time.
void storeLowWordsOfTruncation(__m256d values, int32_t* out) {
  const __m128i words = _mm256_cvttpd_epi32(values);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
  const int32_t outside =
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(words, _mm_set1_epi32(static_cast<int32_t>(0x80000000u)))));
  if (outside == 0) return;
  alignas(32) double lanes[4];
  _mm256_store_pd(lanes, values);
  for (int32_t k = 0; k < 4; ++k) {
    if ((outside >> k) & 1) out[k] = lowWordOfTruncation(lanes[k]);
  }
}

}  // namespace

// castWallRay four rays at a time, the same operations in the same order.
// The height field's sines and cosines are taken for the whole grid at once
// (vector_trig gives correctly_rounded's very doubles, and long arrays keep its
// fast path busiest), so each pass runs over every row before the next.
// Lanes whose samples do not matter, rays parallel to the planes (which end
// white) and the padding beyond the last column, take the argument 1.0
// (which the fast path takes) instead of an infinite or a useless one.
void castWallNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  constexpr int32_t kLanes = NodeGrid::kRows * kNodeRowLanes;
  const __m256d camX = _mm256_set1_pd(cam.x);
  const __m256d camY = _mm256_set1_pd(cam.y);
  const __m256d camZ = _mm256_set1_pd(cam.z);
  const __m256d wave = _mm256_set1_pd(kWave);
  const __m256d phase = _mm256_set1_pd(kPhase);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d hundred = _mm256_set1_pd(100.0);
  const __m256i laneBits = _mm256_setr_epi64x(1, 2, 4, 8);
  NodeRayRow rays;
  alignas(32) double hitX[kLanes];
  alignas(32) double hitZ[kLanes];
  alignas(32) double sineArg[kLanes];
  alignas(32) double cosineArg[kLanes];
  alignas(32) double sine[kLanes];
  alignas(32) double cosine[kLanes];
  alignas(32) double w0[kLanes];
  alignas(32) double towardsCamera[kLanes];
  alignas(32) int32_t nodeU[kNodeRowLanes];
  alignas(32) int32_t nodeV[kNodeRowLanes];
  alignas(32) int32_t nodeB[kNodeRowLanes];
  // Per four lanes, bit i set for lane i when its samples do not matter; for
  // the grid's columns, when its ray is parallel to the planes.
  int32_t unused[kLanes / 4];
  // First hit on the planes.
  for (int32_t row = 0; row < NodeGrid::kRows; ++row) {
    node_rays::avx2::nodeRayRowAvx2(axes, row * 8, rays);
    for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
      const int32_t at = row * kNodeRowLanes + lane;
      const __m256d ny = _mm256_load_pd(rays.y + lane);
      const __m256i columns = _mm256_add_epi64(_mm256_set1_epi64x(lane), _mm256_setr_epi64x(0, 1, 2, 3));
      const __m256d skip = _mm256_or_pd(
          _mm256_cmp_pd(ny, zero, _CMP_EQ_OQ),
          _mm256_castsi256_pd(_mm256_cmpgt_epi64(columns, _mm256_set1_epi64x(NodeGrid::kColumns - 1))));
      unused[at / 4] = _mm256_movemask_pd(skip);
      const __m256d plane = _mm256_blendv_pd(_mm256_set1_pd(-1000.0), _mm256_set1_pd(1000.0),
                                             _mm256_cmp_pd(ny, zero, _CMP_GT_OQ));
      const __m256d along = _mm256_div_pd(_mm256_sub_pd(plane, camY), ny);
      const __m256d hx = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(rays.x + lane), along), camX);
      const __m256d hz = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(rays.z + lane), along), camZ);
      _mm256_store_pd(hitX + at, hx);
      _mm256_store_pd(hitZ + at, hz);
      _mm256_store_pd(sineArg + at, _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(wave, hz), phase), one, skip));
      _mm256_store_pd(cosineArg + at, _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(wave, hx), phase), one, skip));
    }
  }
  vector_trig::sines(sineArg, sine, kLanes);
  vector_trig::cosines(cosineArg, cosine, kLanes);
  // The point moved the fraction r towards the camera.
  for (int32_t at = 0; at < kLanes; at += 4) {
    const __m256d skip = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(unused[at / 4]), laneBits), laneBits));
    const __m256d hx = _mm256_load_pd(hitX + at);
    const __m256d hz = _mm256_load_pd(hitZ + at);
    const __m256d first = _mm256_mul_pd(_mm256_mul_pd(hundred, _mm256_load_pd(sine + at)), _mm256_load_pd(cosine + at));
    _mm256_store_pd(w0 + at, first);
    const __m256d r = _mm256_div_pd(first, camY);
    _mm256_store_pd(towardsCamera + at, r);
    const __m256d ex = _mm256_sub_pd(camX, hx);
    const __m256d ez = _mm256_sub_pd(camZ, hz);
    _mm256_store_pd(cosineArg + at,
                    _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(wave, _mm256_add_pd(hx, _mm256_mul_pd(ex, r))), phase),
                                     one, skip));
    _mm256_store_pd(sineArg + at,
                    _mm256_blendv_pd(_mm256_add_pd(_mm256_mul_pd(wave, _mm256_add_pd(hz, _mm256_mul_pd(ez, r))), phase),
                                     one, skip));
  }
  vector_trig::cosines(cosineArg, cosine, kLanes);
  vector_trig::sines(sineArg, sine, kLanes);
  // The secant step, the texture coordinates and the distance lift.
  for (int32_t row = 0; row < NodeGrid::kRows; ++row) {
    for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
      const int32_t at = row * kNodeRowLanes + lane;
      const __m256d hx = _mm256_load_pd(hitX + at);
      const __m256d hz = _mm256_load_pd(hitZ + at);
      const __m256d first = _mm256_load_pd(w0 + at);
      const __m256d second =
          _mm256_mul_pd(_mm256_mul_pd(hundred, _mm256_load_pd(cosine + at)), _mm256_load_pd(sine + at));
      const __m256d r = _mm256_load_pd(towardsCamera + at);
      const __m256d ex = _mm256_sub_pd(camX, hx);
      const __m256d ez = _mm256_sub_pd(camZ, hz);
      const __m256d denominator = _mm256_sub_pd(second, _mm256_mul_pd(_mm256_set1_pd(2.0), first));
      const __m256d fraction =
          _mm256_and_pd(_mm256_mul_pd(_mm256_xor_pd(_mm256_div_pd(first, denominator), _mm256_set1_pd(-0.0)), r),
                        _mm256_cmp_pd(denominator, zero, _CMP_NEQ_UQ));
      const __m256d fx = _mm256_add_pd(hx, _mm256_mul_pd(ex, fraction));
      const __m256d fz = _mm256_add_pd(hz, _mm256_mul_pd(ez, fraction));
      storeLowWordsOfTruncation(_mm256_mul_pd(fx, _mm256_set1_pd(10240.0)), nodeU + lane);
      storeLowWordsOfTruncation(_mm256_mul_pd(fz, _mm256_set1_pd(10240.0)), nodeV + lane);
      const __m256d awayZ = _mm256_sub_pd(fz, camZ);
      const __m256d awayX = _mm256_sub_pd(fx, camX);
      const __m256d d =
          _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(awayZ, awayZ), _mm256_mul_pd(awayX, awayX)));
      // brightnessForDistance: white from 255 on (also beyond the 32-bit
      // range), otherwise the truncation, not below 0 (nor for NaN, which
      // the minimum passes on when it is the second operand).
      const __m256d scaled = _mm256_min_pd(_mm256_set1_pd(255.0), _mm256_mul_pd(_mm256_set1_pd(0.05), d));
      const __m128i lift = _mm_max_epi32(_mm256_cvttpd_epi32(scaled), _mm_setzero_si128());
      _mm_store_si128(reinterpret_cast<__m128i*>(nodeB + lane), _mm_slli_epi32(lift, 8));
    }
    const int32_t* rowUnused = unused + row * (kNodeRowLanes / 4);
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      if ((rowUnused[col / 4] >> (col % 4)) & 1) {
        // A ray parallel to the planes never meets them: white.
        grid.set(col, row, 0x7F00, 0x7F00, 0xFF00);
      } else {
        grid.set(col, row, nodeU[col], nodeV[col], nodeB[col]);
      }
    }
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace wall_rays

#endif
