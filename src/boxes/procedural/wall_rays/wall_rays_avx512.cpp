#include "boxes/procedural/wall_rays/wall_rays.h"
#include "boxes/procedural/wall_rays/wall_rays_setup.h"
#include "math/vector_trig/vector_trig.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace wall_rays {
VELMOR_LEVEL_BEGIN(Avx512)

// castWallRay eight rays at a time where the processor has AVX-512 (whose
// divisions and square roots take eight lanes in the time of four). The
// nodes are taken in the grid's own order, column after column, so the
// sines and cosines run over exactly the grid's 2145 nodes, with no padding
// lanes, and the results go straight into the planes. Each ray is formed as
// nodeRay forms it: the same products, summed in the same order.

namespace {

constexpr int32_t kWallVectors = (NodeGrid::kNodes + 7) / 8;
constexpr int32_t kWallLanes = kWallVectors * 8;

// The low 32 bits of eight truncations through 64-bit integers: the
// conversion gives "integer indefinite" for NaN and values out of range,
// as lowWordOfTruncation has it.
inline __m256i lowWordsOfTruncation(__m512d values) {
  return _mm512_cvtepi64_epi32(_mm512_cvttpd_epi64(values));
}

}  // namespace

void castWallNodesAvx512(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  const __m512d camX = _mm512_set1_pd(cam.x);
  const __m512d camY = _mm512_set1_pd(cam.y);
  const __m512d camZ = _mm512_set1_pd(cam.z);
  const __m512d wave = _mm512_set1_pd(kWave);
  const __m512d phase = _mm512_set1_pd(kPhase);
  const __m512d zero = _mm512_setzero_pd();
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512d hundred = _mm512_set1_pd(100.0);
  alignas(64) double hitX[kWallLanes];
  alignas(64) double hitZ[kWallLanes];
  alignas(64) double sineArg[kWallLanes];
  alignas(64) double cosineArg[kWallLanes];
  alignas(64) double sine[kWallLanes];
  alignas(64) double cosine[kWallLanes];
  alignas(64) double w0[kWallLanes];
  alignas(64) double towardsCamera[kWallLanes];
  // Per eight nodes, the rays parallel to the planes (which end white and
  // whose samples do not matter: they take the argument 1.0, which the fast
  // path takes, instead of an infinite one).
  __mmask8 parallel[kWallVectors];
  // The nodes beyond the last one only pad the last vector; their sines and
  // cosines are never computed.
  for (int32_t at = NodeGrid::kNodes; at < kWallLanes; ++at) sine[at] = cosine[at] = 0.0;

  // The rays and their first hits on the planes.
  const __m512d sxX = _mm512_set1_pd(axes.sx.x);
  const __m512d sxY = _mm512_set1_pd(axes.sx.y);
  const __m512d sxZ = _mm512_set1_pd(axes.sx.z);
  const __m512d syX = _mm512_set1_pd(axes.sy.x);
  const __m512d syY = _mm512_set1_pd(axes.sy.y);
  const __m512d syZ = _mm512_set1_pd(axes.sy.z);
  const __m512d aheadX = _mm512_set1_pd(256.0 * axes.forward.x);
  const __m512d aheadY = _mm512_set1_pd(256.0 * axes.forward.y);
  const __m512d aheadZ = _mm512_set1_pd(256.0 * axes.forward.z);
  __m256i col = _mm256_setzero_si256();
  __m256i row = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int32_t vector = 0; vector < kWallVectors; ++vector) {
    const int32_t at = vector * 8;
    const __m512d x = _mm512_cvtepi32_pd(_mm256_sub_epi32(_mm256_slli_epi32(col, 3), _mm256_set1_epi32(256)));
    const __m512d yr = _mm512_cvtepi32_pd(_mm256_sub_epi32(_mm256_slli_epi32(row, 3), _mm256_set1_epi32(128)));
    const __m512d dx = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, sxX), _mm512_mul_pd(yr, syX)), aheadX);
    const __m512d dy = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, sxY), _mm512_mul_pd(yr, syY)), aheadY);
    const __m512d dz = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(x, sxZ), _mm512_mul_pd(yr, syZ)), aheadZ);
    const __m512d length = _mm512_sqrt_pd(
        _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), _mm512_mul_pd(dz, dz)));
    const __m512d nx = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_div_pd(dx, length)));
    const __m512d ny = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_div_pd(dy, length)));
    const __m512d nz = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_div_pd(dz, length)));
    const __mmask8 skip = _mm512_cmp_pd_mask(ny, zero, _CMP_EQ_OQ);
    parallel[vector] = skip;
    const __m512d plane = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(ny, zero, _CMP_GT_OQ), _mm512_set1_pd(-1000.0),
                                              _mm512_set1_pd(1000.0));
    const __m512d along = _mm512_div_pd(_mm512_sub_pd(plane, camY), ny);
    const __m512d hx = _mm512_add_pd(_mm512_mul_pd(nx, along), camX);
    const __m512d hz = _mm512_add_pd(_mm512_mul_pd(nz, along), camZ);
    _mm512_store_pd(hitX + at, hx);
    _mm512_store_pd(hitZ + at, hz);
    _mm512_store_pd(sineArg + at, _mm512_mask_blend_pd(skip, _mm512_add_pd(_mm512_mul_pd(wave, hz), phase), one));
    _mm512_store_pd(cosineArg + at, _mm512_mask_blend_pd(skip, _mm512_add_pd(_mm512_mul_pd(wave, hx), phase), one));
    // The next eight nodes: eight rows on, into the next column past the
    // last row.
    row = _mm256_add_epi32(row, _mm256_set1_epi32(8));
    const __mmask8 wrap = _mm256_cmpge_epi32_mask(row, _mm256_set1_epi32(NodeGrid::kRows));
    row = _mm256_mask_sub_epi32(row, wrap, row, _mm256_set1_epi32(NodeGrid::kRows));
    col = _mm256_mask_add_epi32(col, wrap, col, _mm256_set1_epi32(1));
  }
  vector_trig::sines(sineArg, sine, NodeGrid::kNodes);
  vector_trig::cosines(cosineArg, cosine, NodeGrid::kNodes);
  // The point moved the fraction r towards the camera.
  for (int32_t vector = 0; vector < kWallVectors; ++vector) {
    const int32_t at = vector * 8;
    const __mmask8 skip = parallel[vector];
    const __m512d hx = _mm512_load_pd(hitX + at);
    const __m512d hz = _mm512_load_pd(hitZ + at);
    const __m512d first = _mm512_mul_pd(_mm512_mul_pd(hundred, _mm512_load_pd(sine + at)), _mm512_load_pd(cosine + at));
    _mm512_store_pd(w0 + at, first);
    const __m512d r = _mm512_div_pd(first, camY);
    _mm512_store_pd(towardsCamera + at, r);
    const __m512d ex = _mm512_sub_pd(camX, hx);
    const __m512d ez = _mm512_sub_pd(camZ, hz);
    _mm512_store_pd(cosineArg + at,
                    _mm512_mask_blend_pd(
                        skip, _mm512_add_pd(_mm512_mul_pd(wave, _mm512_add_pd(hx, _mm512_mul_pd(ex, r))), phase), one));
    _mm512_store_pd(sineArg + at,
                    _mm512_mask_blend_pd(
                        skip, _mm512_add_pd(_mm512_mul_pd(wave, _mm512_add_pd(hz, _mm512_mul_pd(ez, r))), phase), one));
  }
  vector_trig::cosines(cosineArg, cosine, NodeGrid::kNodes);
  vector_trig::sines(sineArg, sine, NodeGrid::kNodes);
  // The secant step, the texture coordinates and the distance lift.
  for (int32_t vector = 0; vector < kWallVectors; ++vector) {
    const int32_t at = vector * 8;
    const __m512d hx = _mm512_load_pd(hitX + at);
    const __m512d hz = _mm512_load_pd(hitZ + at);
    const __m512d first = _mm512_load_pd(w0 + at);
    const __m512d second = _mm512_mul_pd(_mm512_mul_pd(hundred, _mm512_load_pd(cosine + at)), _mm512_load_pd(sine + at));
    const __m512d r = _mm512_load_pd(towardsCamera + at);
    const __m512d ex = _mm512_sub_pd(camX, hx);
    const __m512d ez = _mm512_sub_pd(camZ, hz);
    const __m512d denominator = _mm512_sub_pd(second, _mm512_mul_pd(_mm512_set1_pd(2.0), first));
    // A flat spot keeps the first hit (fraction +0).
    const __m512d fraction =
        _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(denominator, zero, _CMP_NEQ_UQ),
                            _mm512_mul_pd(_mm512_xor_pd(_mm512_div_pd(first, denominator), _mm512_set1_pd(-0.0)), r));
    const __m512d fx = _mm512_add_pd(hx, _mm512_mul_pd(ex, fraction));
    const __m512d fz = _mm512_add_pd(hz, _mm512_mul_pd(ez, fraction));
    const __m512d awayZ = _mm512_sub_pd(fz, camZ);
    const __m512d awayX = _mm512_sub_pd(fx, camX);
    const __m512d d = _mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(awayZ, awayZ), _mm512_mul_pd(awayX, awayX)));
    // brightnessForDistance, as in the AVX2 loop: the minimum passes NaN on
    // as its second operand, and the truncation of NaN is not above 0.
    const __m512d scaled = _mm512_min_pd(_mm512_set1_pd(255.0), _mm512_mul_pd(_mm512_set1_pd(0.05), d));
    const __m256i lift = _mm256_max_epi32(_mm512_cvttpd_epi32(scaled), _mm256_setzero_si256());
    // A ray parallel to the planes never meets them: white.
    const __mmask8 skip = parallel[vector];
    const __m256i u = _mm256_mask_blend_epi32(skip, lowWordsOfTruncation(_mm512_mul_pd(fx, _mm512_set1_pd(10240.0))),
                                              _mm256_set1_epi32(0x7F00));
    const __m256i v = _mm256_mask_blend_epi32(skip, lowWordsOfTruncation(_mm512_mul_pd(fz, _mm512_set1_pd(10240.0))),
                                              _mm256_set1_epi32(0x7F00));
    const __m256i b = _mm256_mask_blend_epi32(skip, _mm256_slli_epi32(lift, 8), _mm256_set1_epi32(0xFF00));
    const auto present = static_cast<__mmask8>(NodeGrid::kNodes - at >= 8 ? 0xFF : (1u << (NodeGrid::kNodes - at)) - 1);
    _mm256_mask_storeu_epi32(grid.u.data() + at, present, u);
    _mm256_mask_storeu_epi32(grid.v.data() + at, present, v);
    _mm256_mask_storeu_epi32(grid.brightness.data() + at, present, b);
  }
}

VELMOR_LEVEL_END(Avx512)
}  // namespace wall_rays

#endif
