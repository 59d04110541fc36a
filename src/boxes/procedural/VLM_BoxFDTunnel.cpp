#include "boxes/procedural/VLM_BoxFDTunnel.h"

#include <cfloat>
#include <cmath>

#if defined(VELMOR_NODE_RAYS_AVX2)
#include <immintrin.h>
#endif

#include "boxes/procedural/node_blocks/draw_node_grid.h"
#include "raster/correctly_rounded.h"
#include "simd/cpu_features.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

VLM_BoxFDTunnel::Camera VLM_BoxFDTunnel::cameraAt(float t) {
  // 8t is exact in single precision, so the angles need no extra rounding
  // of it before they are scaled.
  const double eightT = 8.0 * static_cast<double>(t);
  const double a1 = static_cast<float>(eightT * 0.1);
  const double a2 = static_cast<float>(eightT * 0.13);
  const double a3 = static_cast<float>(eightT * 0.07);
  const double zoom = correctly_rounded::sin(eightT * 0.1) * 0.6 + 0.75;

  const double s1 = correctly_rounded::sin(a1), c1 = correctly_rounded::cos(a1);
  const double s2 = correctly_rounded::sin(a2), c2 = correctly_rounded::cos(a2);
  const double s3 = correctly_rounded::sin(a3), c3 = correctly_rounded::cos(a3);
  Camera camera;
  camera.right = {static_cast<float>(c2 * c3), static_cast<float>(c2 * s3), static_cast<float>(s2)};
  camera.up = {static_cast<float>(-s1 * s2 * c3 - c1 * s3), static_cast<float>(-s1 * s2 * s3 + c1 * c3),
               static_cast<float>(s1 * c2)};
  const Vec3f& r = camera.right;
  const Vec3f& u = camera.up;
  const double crossX = static_cast<double>(r.y) * u.z - static_cast<double>(r.z) * u.y;
  const double crossY = static_cast<double>(r.z) * u.x - static_cast<double>(r.x) * u.z;
  const double crossZ = static_cast<double>(r.x) * u.y - static_cast<double>(r.y) * u.x;
  camera.forward = {static_cast<float>(-zoom * crossX), static_cast<float>(-zoom * crossY),
                    static_cast<float>(-zoom * crossZ)};
  return camera;
}

int32_t VLM_BoxFDTunnel::brightnessForDistance(double dist) {
  if (dist < 5000.0) {
    const int32_t b = truncateToInt32(255.0 - 0.1 * dist);
    return b > 0 ? b : 0;
  }
  // Through a 64-bit integer: a miss (largest float distance) falls outside
  // its range and comes out as 0, far hits darken.
  return lowWordOfTruncation(-0.02 * (dist - 5000.0));
}

#if defined(VELMOR_NODE_RAYS_AVX2)

namespace {

// castRaysPlain four rays at a time, the same double operations in the same
// order. A miss takes the hit point of the node cast before it, so the
// coordinates are settled one node at a time afterwards, in casting order.
__attribute__((target("avx2"))) void castRaysAvx2(const VLM_BoxFDTunnel::Camera& camera, NodeGrid& grid) {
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
      const __m256d alongY = _mm256_andnot_pd(alongX, _mm256_cmp_pd(ay, az, _CMP_GE_OQ));
      const __m256d xx = _mm256_mul_pd(nx, nx);
      const __m256d yy = _mm256_mul_pd(ny, ny);
      const __m256d zz = _mm256_mul_pd(nz, nz);
      __m256d a = _mm256_add_pd(xx, yy);
      a = _mm256_blendv_pd(a, _mm256_add_pd(xx, zz), alongY);
      a = _mm256_blendv_pd(a, _mm256_add_pd(yy, zz), alongX);
      const __m256d disc = _mm256_mul_pd(_mm256_set1_pd(7840000.0), a);
      const __m256d hit = _mm256_cmp_pd(disc, _mm256_setzero_pd(), _CMP_NEQ_UQ);
      hits[lane / 4] = _mm256_movemask_pd(hit);
      const __m256d along = _mm256_div_pd(_mm256_sqrt_pd(disc), _mm256_mul_pd(_mm256_set1_pd(2.0), a));
      const __m256d hx = _mm256_mul_pd(along, nx);
      const __m256d hy = _mm256_mul_pd(along, ny);
      const __m256d hz = _mm256_mul_pd(along, nz);
      __m256d axial = hz;
      axial = _mm256_blendv_pd(axial, hy, alongY);
      axial = _mm256_blendv_pd(axial, hx, alongX);
      axial = _mm256_blendv_pd(_mm256_set1_pd(FLT_MAX), _mm256_andnot_pd(signBit, axial), hit);
      _mm256_store_pd(dist + lane, axial);
      _mm256_store_pd(uArg + lane, _mm256_mul_pd(tenth, _mm256_add_pd(hz, hx)));
      _mm256_store_pd(vArg + lane, _mm256_mul_pd(tenth, _mm256_add_pd(hz, hy)));
    }
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      if ((hits[col / 4] >> (col % 4)) & 1) {
        lastU = uArg[col];
        lastV = vArg[col];
      }
      const int32_t b = VLM_BoxFDTunnel::brightnessForDistance(dist[col]);
      grid.set(col, row, wrapShiftLeft(lowWordOfTruncation(lastU), 16), wrapShiftLeft(lowWordOfTruncation(lastV), 16),
               wrapShiftLeft(b, 8));
    }
  }
}

}  // namespace

#endif

void VLM_BoxFDTunnel::castRays(float t, NodeGrid& grid) {
#if defined(VELMOR_NODE_RAYS_AVX2)
  if (cpu_features::hasAvx2()) {
    castRaysAvx2(cameraAt(t), grid);
    return;
  }
#endif
  castRaysPlain(t, grid);
}

void VLM_BoxFDTunnel::castRaysPlain(float t, NodeGrid& grid) {
  const Camera camera = cameraAt(t);
  const Vec3f& rt = camera.right;
  const Vec3f& up = camera.up;
  const Vec3f& f = camera.forward;
  // A miss reuses the hit point of the node cast just before it. The very
  // first node of a frame has none before it and takes the origin.
  double hx = 0.0;
  double hy = 0.0;
  double hz = 0.0;
  for (int32_t gy = -128; gy <= 128; gy += 8) {
    const int32_t row = (gy + 128) / 8;
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const double x = gx - 256;
      const double dx = (x * rt.x + gy * static_cast<double>(up.x)) / 256.0 - f.x;
      const double dy = (x * rt.y + gy * static_cast<double>(up.y)) / 256.0 - f.y;
      const double dz = (x * rt.z + gy * static_cast<double>(up.z)) / 256.0 - f.z;
      const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
      const double nx = dx / length;
      const double ny = dy / length;
      const double nz = dz / length;
      const double ax = std::fabs(nx);
      const double ay = std::fabs(ny);
      const double az = std::fabs(nz);
      // Ties go to the earlier axis.
      int32_t axis = 2;
      double a = nx * nx + ny * ny;
      if (ax >= ay && ax >= az) {
        axis = 0;
        a = ny * ny + nz * nz;
      } else if (ay >= az) {
        axis = 1;
        a = nx * nx + nz * nz;
      }
      // The cylinder of radius 1400 about the dominant axis; 7 840 000 is
      // 4 x 1400 squared.
      const double disc = 7840000.0 * a;
      double dist = FLT_MAX;
      if (disc != 0.0) {
        const double hit = std::sqrt(disc) / (2.0 * a);
        hx = hit * nx;
        hy = hit * ny;
        hz = hit * nz;
        dist = std::fabs(axis == 0 ? hx : (axis == 1 ? hy : hz));
      }
      const int32_t b = brightnessForDistance(dist);
      const Fixed16 u = wrapShiftLeft(lowWordOfTruncation(0.1 * (hz + hx)), 16);
      const Fixed16 v = wrapShiftLeft(lowWordOfTruncation(0.1 * (hz + hy)), 16);
      grid.set(gx / 8, row, u, v, wrapShiftLeft(b, 8));
    }
  }
}

void VLM_BoxFDTunnel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  NodeGrid& grid = sharedState().fdTunnel.grid;
  castRays(valueOf(functions, 0), grid);
  drawNodeGrid<SignedShading>(grid, inputs[0]->pixels, out);
}
