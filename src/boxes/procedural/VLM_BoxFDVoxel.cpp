#include "boxes/procedural/VLM_BoxFDVoxel.h"

#include <cmath>

#if defined(VELMOR_NODE_RAYS_AVX2)
#include <immintrin.h>

#include "simd/avx512_blocks.h"
#endif

#include "raster/correctly_rounded.h"
#include "simd/cpu_features.h"
#include "raster/libm_trig/libm_trig.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

// The height field's wave number (one radian per 330 units) and phase.
constexpr double kWave = 0.0030303030303030303;
constexpr double kPhase = 0.0;

double heightField(double x, double z) {
  return 100.0 * correctly_rounded::sin(kWave * z + kPhase) * correctly_rounded::cos(kWave * x + kPhase);
}

}  // namespace

Vec3f VLM_BoxFDVoxel::cameraPosition(float t) {
  const double td = t;
  return {static_cast<float>(1000.0 * correctly_rounded::cos(0.3 * td)), 320.0f,
          static_cast<float>(1000.0 * correctly_rounded::sin(0.3 * td))};
}

Vec3f VLM_BoxFDVoxel::forwardAt(float t) {
  const double td = t;
  const Vec3f cam = cameraPosition(t);
  const double dx = static_cast<double>(static_cast<float>(1000.0 * correctly_rounded::cos(0.13 * td))) - cam.x;
  const double dz = static_cast<double>(static_cast<float>(1000.0 * correctly_rounded::sin(0.11 * td))) - cam.z;
  // The target is always 4680 above the camera (21 902 400 = 4680 squared).
  const double length = std::sqrt(dx * dx + dz * dz + 21902400.0);
  return {static_cast<float>(dx / length), static_cast<float>(4680.0 / length), static_cast<float>(dz / length)};
}

int32_t VLM_BoxFDVoxel::brightnessForDistance(double d) {
  const double scaled = 0.05 * d;
  // Distances too large for a 32-bit integer stay white rather than wrap.
  if (scaled >= 255.0) return 255;
  const int32_t lift = truncateToInt32(scaled);
  return lift > 0 ? lift : 0;
}

NodeValue VLM_BoxFDVoxel::castWallRay(const Vec3f& n, const Vec3f& cam) {
  // A ray parallel to the planes never meets them: white.
  if (n.y == 0.0f) return {0x7F00, 0x7F00, 0xFF00};
  const double plane = n.y > 0.0f ? 1000.0 : -1000.0;
  const double along = (plane - cam.y) / n.y;  // positive: the camera is between the planes
  const double hx = n.x * along + cam.x;
  const double hz = n.z * along + cam.z;
  // One secant step of the height field towards the camera.
  const double w0 = heightField(hx, hz);
  const double r = w0 / cam.y;
  const double ex = cam.x - hx;
  const double ez = cam.z - hz;
  const double w1 = 100.0 * correctly_rounded::cos(kWave * (hx + ex * r) + kPhase) *
                    correctly_rounded::sin(kWave * (hz + ez * r) + kPhase);
  // A flat spot (w1 = 2 w0, in particular w0 = w1 = 0) keeps the first hit
  // instead of dividing zero by zero.
  const double denominator = w1 - 2.0 * w0;
  const double fraction = denominator != 0.0 ? -(w0 / denominator) * r : 0.0;
  const double fx = hx + ex * fraction;
  const double fz = hz + ez * fraction;
  NodeValue node;
  // 10 240 / 65 536: 5/32 of a texel per unit.
  node.u = lowWordOfTruncation(fx * 10240.0);
  node.v = lowWordOfTruncation(fz * 10240.0);
  const double d = std::sqrt((fz - cam.z) * (fz - cam.z) + (fx - cam.x) * (fx - cam.x));
  node.brightness = wrapShiftLeft(brightnessForDistance(d), 8);
  return node;
}

namespace {


#if defined(VELMOR_NODE_RAYS_AVX2)

// The low word of the 64-bit truncation, four at a time: the 32-bit
// conversion agrees wherever the value fits, and the lanes where it gives
// "integer indefinite" are redone one at a time.
__attribute__((target("avx2"))) void storeLowWordsOfTruncation(__m256d values, int32_t* out) {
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

// castWallRay four rays at a time, the same operations in the same order.
// The height field's sines and cosines are taken for the whole grid at once
// (libm_trig gives the library's very doubles, and long arrays keep its
// fast path busiest), so each pass runs over every row before the next.
// Lanes whose samples do not matter, rays parallel to the planes (which end
// white) and the padding beyond the last column, take the argument 1.0
// (which the fast path takes) instead of an infinite or a useless one.
__attribute__((target("avx2"))) void castNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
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
    nodeRayRowAvx2(axes, row * 8, rays);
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
  libm_trig::sines(sineArg, sine, kLanes);
  libm_trig::cosines(cosineArg, cosine, kLanes);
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
  libm_trig::cosines(cosineArg, cosine, kLanes);
  libm_trig::sines(sineArg, sine, kLanes);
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

// castWallRay eight rays at a time where the processor has AVX-512 (whose
// divisions and square roots take eight lanes in the time of four). The
// nodes are taken in the grid's own order, column after column, so the
// sines and cosines run over exactly the grid's 2145 nodes, with no padding
// lanes, and the results go straight into the planes. Each ray is formed as
// nodeRay forms it: the same products, summed in the same order.

VELMOR_AVX512_CODE_BEGIN

constexpr int32_t kWallVectors = (NodeGrid::kNodes + 7) / 8;
constexpr int32_t kWallLanes = kWallVectors * 8;

// The low 32 bits of eight truncations through 64-bit integers: the
// conversion gives "integer indefinite" for NaN and values out of range,
// as lowWordOfTruncation has it.
VELMOR_AVX512 inline __m256i lowWordsOfTruncation(__m512d values) {
  return _mm512_cvtepi64_epi32(_mm512_cvttpd_epi64(values));
}

VELMOR_AVX512 void castNodesAvx512(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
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
  libm_trig::sines(sineArg, sine, NodeGrid::kNodes);
  libm_trig::cosines(cosineArg, cosine, NodeGrid::kNodes);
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
  libm_trig::cosines(cosineArg, cosine, NodeGrid::kNodes);
  libm_trig::sines(sineArg, sine, NodeGrid::kNodes);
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

VELMOR_AVX512_CODE_END

#endif

}  // namespace

void VLM_BoxFDVoxel::castNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = castWallRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

void VLM_BoxFDVoxel::castRaysPlain(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(sharedState().fdVoxel.basis, forwardAt(t), 0.0);
  castNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDVoxel::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(sharedState().fdVoxel.basis, forwardAt(t), 0.0);
  castNodes(axes, cam, grid_);
}

void VLM_BoxFDVoxel::castNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
#if defined(VELMOR_NODE_RAYS_AVX2)
  if (cpu_features::hasAvx512()) {
    castNodesAvx512(axes, cam, grid);
    return;
  }
  if (cpu_features::hasAvx2()) {
    castNodesAvx2(axes, cam, grid);
    return;
  }
#endif
  castNodesPlain(axes, cam, grid);
}

void VLM_BoxFDVoxel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  castRays(valueOf(functions, 0));
  drawNodeGrid<SaturatingShading>(grid_, inputs[0]->pixels, out);
}

// Only the camera basis lasts from frame to frame.
void VLM_BoxFDVoxel::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float t = valueOf(functions, 0);
  buildCameraBasis(sharedState().fdVoxel.basis, forwardAt(t), 0.0);
}
