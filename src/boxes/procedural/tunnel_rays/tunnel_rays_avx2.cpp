/*
 * Casts each node row of the tunnel in two passes. The first computes four rays at a time and
 * leaves the axis distance and texture arguments of each lane in dist, uArg and vArg, with one hit
 * bit per lane in hits. The second goes through the columns in order, lets a miss keep lastU and
 * lastV, and writes the grid. Those two outlive the row loop, so a miss in column 0 takes the
 * latest hit of the rows before it.
 */
#include <cfloat>

#include "boxes/procedural/node_rays/node_rays.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace tunnel_rays {
VELMOR_LEVEL_BEGIN(Avx2)

using node_rays::kNodeRowLanes;

// castTunnelNodesPlain four rays at a time, the same double operations in the same
// order. A miss takes the hit point of the node cast before it, so the
// coordinates are settled one node at a time afterwards, in casting order.
void castTunnelNodesAvx2(const Camera& camera, NodeGrid& grid) {
  const Vec3f& rt = camera.right;
  const Vec3f& up = camera.up;
  const Vec3f& f = camera.forward;
  const __m256d rtX = _mm256_set1_pd(rt.x);
  const __m256d rtY = _mm256_set1_pd(rt.y);
  const __m256d rtZ = _mm256_set1_pd(rt.z);
  const __m256d fX = _mm256_set1_pd(f.x);
  const __m256d fY = _mm256_set1_pd(f.y);
  const __m256d fZ = _mm256_set1_pd(f.z);
  const __m256d scale = _mm256_set1_pd(256.0);
  const __m256d tenth = _mm256_set1_pd(0.1);
  // Only the sign bit is set in -0.0, so andnot with it yields the absolute value.
  const __m256d signBit = _mm256_set1_pd(-0.0);
  alignas(32) double dist[kNodeRowLanes];
  alignas(32) double uArg[kNodeRowLanes];
  alignas(32) double vArg[kNodeRowLanes];
  int32_t hits[kNodeRowLanes / 4];
  // The first node of a frame has no hit before it: the origin.
  double lastU = 0.1 * (0.0 + 0.0);
  double lastV = 0.1 * (0.0 + 0.0);
  for (int32_t gy = -128; gy <= 128; gy += 8) {
    const int32_t row = (gy + 128) / 8;
    const __m256d rowX = _mm256_set1_pd(gy * static_cast<double>(up.x));
    const __m256d rowY = _mm256_set1_pd(gy * static_cast<double>(up.y));
    const __m256d rowZ = _mm256_set1_pd(gy * static_cast<double>(up.z));
    for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
      // The plain loop's gx - 256 for four columns: lane 4 gives -224, -216, -208 and -200.
      const __m256d x = _mm256_setr_pd(lane * 8 - 256, lane * 8 - 248, lane * 8 - 240, lane * 8 - 232);
      const __m256d dx = _mm256_sub_pd(_mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(x, rtX), rowX), scale), fX);
      const __m256d dy = _mm256_sub_pd(_mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(x, rtY), rowY), scale), fY);
      const __m256d dz = _mm256_sub_pd(_mm256_div_pd(_mm256_add_pd(_mm256_mul_pd(x, rtZ), rowZ), scale), fZ);
      const __m256d length = _mm256_sqrt_pd(
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
      const __m256d nx = _mm256_div_pd(dx, length);
      const __m256d ny = _mm256_div_pd(dy, length);
      const __m256d nz = _mm256_div_pd(dz, length);
      const __m256d ax = _mm256_andnot_pd(signBit, nx);
      const __m256d ay = _mm256_andnot_pd(signBit, ny);
      const __m256d az = _mm256_andnot_pd(signBit, nz);
      // Ties go to the earlier axis.
      const __m256d alongX =
          _mm256_and_pd(_mm256_cmp_pd(ax, ay, _CMP_GE_OQ), _mm256_cmp_pd(ax, az, _CMP_GE_OQ));
      // Lanes already in alongX are taken out, so the two masks never overlap; a lane in neither
      // follows the z axis, the value both blends below start from.
      const __m256d alongY = _mm256_andnot_pd(alongX, _mm256_cmp_pd(ay, az, _CMP_GE_OQ));
      const __m256d xx = _mm256_mul_pd(nx, nx);
      const __m256d yy = _mm256_mul_pd(ny, ny);
      const __m256d zz = _mm256_mul_pd(nz, nz);
      __m256d a = _mm256_add_pd(xx, yy);
      a = _mm256_blendv_pd(a, _mm256_add_pd(xx, zz), alongY);
      a = _mm256_blendv_pd(a, _mm256_add_pd(yy, zz), alongX);
      const __m256d disc = _mm256_mul_pd(_mm256_set1_pd(7840000.0), a);
      // The unordered compare counts a NaN as unequal, just as != does in the plain loop.
      const __m256d hit = _mm256_cmp_pd(disc, _mm256_setzero_pd(), _CMP_NEQ_UQ);
      hits[lane / 4] = _mm256_movemask_pd(hit);
      // Where a is 0 this is 0 / 0, and the NaN reaches uArg and vArg; the clear hit bit keeps the
      // second pass from reading them. For the direction (0.6, 0, 0.8), a is 0.36, disc 2822400
      // and along 1680 / 0.72, so hx is 1400 and hz about 1866.7.
      const __m256d along = _mm256_div_pd(_mm256_sqrt_pd(disc), _mm256_mul_pd(_mm256_set1_pd(2.0), a));
      const __m256d hx = _mm256_mul_pd(along, nx);
      const __m256d hy = _mm256_mul_pd(along, ny);
      const __m256d hz = _mm256_mul_pd(along, nz);
      __m256d axial = hz;
      axial = _mm256_blendv_pd(axial, hy, alongY);
      axial = _mm256_blendv_pd(axial, hx, alongX);
      // A miss gets FLT_MAX, which brightnessForDistance turns into 0; an axial distance of 1866.7
      // gives 68.
      axial = _mm256_blendv_pd(_mm256_set1_pd(FLT_MAX), _mm256_andnot_pd(signBit, axial), hit);
      _mm256_store_pd(dist + lane, axial);
      _mm256_store_pd(uArg + lane, _mm256_mul_pd(tenth, _mm256_add_pd(hz, hx)));
      _mm256_store_pd(vArg + lane, _mm256_mul_pd(tenth, _mm256_add_pd(hz, hy)));
    }
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      // Column 6, for example, is bit 2 of hits[1].
      if ((hits[col / 4] >> (col % 4)) & 1) {
        lastU = uArg[col];
        lastV = vArg[col];
      }
      const int32_t b = brightnessForDistance(dist[col]);
      grid.set(col, row, wrapShiftLeft(lowWordOfTruncation(lastU), 16), wrapShiftLeft(lowWordOfTruncation(lastV), 16),
               wrapShiftLeft(b, 8));
    }
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace tunnel_rays

#endif
