#include "boxes/procedural/VLM_BoxFDBoule.h"

#include <cmath>

#if defined(VELMOR_NODE_RAYS_AVX2)
#include <immintrin.h>
#endif

#include "boxes/procedural/node_blocks/draw_node_grid.h"
#include "raster/correctly_rounded.h"
#include "simd/cpu_features.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

// Pi as 4 atan(1) rounded to single precision, slightly above pi: the hit
// straight along -x maps to texel column 255, not 0.
const double kPi32 = static_cast<float>(4.0 * std::atan(1.0));
constexpr double kRadius = 5000.0;

}  // namespace

Vec3f VLM_BoxFDBoule::cameraPosition(float t) {
  const double td = t;
  return {static_cast<float>(4950.0 * correctly_rounded::cos(0.3 * td) * correctly_rounded::cos(0.01 * td)),
          static_cast<float>(4950.0 * correctly_rounded::sin(0.3 * td) * correctly_rounded::cos(0.01 * td)), 0.0f};
}

Vec3f VLM_BoxFDBoule::forwardAt(float t) {
  const double td = t;
  const Vec3f cam = cameraPosition(t);
  const Vec3f target = {static_cast<float>(2000.0 * correctly_rounded::cos(0.5 * td)),
                        static_cast<float>(2000.0 * correctly_rounded::sin(0.63 * td)),
                        static_cast<float>(2000.0 * correctly_rounded::sin(0.3 * td))};
  const float dx = target.x - cam.x;
  const float dy = target.y - cam.y;
  const float dz = target.z - cam.z;
  const float length = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                                    static_cast<double>(dz) * dz));
  return {dx / length, dy / length, dz / length};
}

NodeValue VLM_BoxFDBoule::castSphereRay(const Vec3f& n, const Vec3f& cam) {
  // The miss values: a texel far off any wrap and a lift of 1.
  constexpr NodeValue kMiss{0x7F000000, 0x7F000000, 256};
  const float qa = static_cast<float>(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                                      static_cast<double>(n.z) * n.z);
  const float qb = static_cast<float>(
      2.0 * (static_cast<double>(n.x) * cam.x + static_cast<double>(n.y) * cam.y + static_cast<double>(n.z) * cam.z));
  const float qc = static_cast<float>(static_cast<double>(cam.x) * cam.x + static_cast<double>(cam.y) * cam.y +
                                      static_cast<double>(cam.z) * cam.z - kRadius * kRadius);
  const double qbSquared = static_cast<float>(static_cast<double>(qb) * qb);
  const double disc = qbSquared - 4.0 * qa * static_cast<double>(qc);
  if (!(disc > 0.0)) return kMiss;  // also NaN
  const double s = std::sqrt(disc);
  double along = (-qb - s) / (2.0 * qa);
  if (along < 0.0) along = (s - qb) / (2.0 * qa);
  if (!(along > 0.0)) return kMiss;
  const double hx = cam.x + along * n.x;
  const double hy = cam.y + along * n.y;
  const double hz = cam.z + along * n.z;
  NodeValue node;
  // The texture column is the azimuth, mirrored; the row 0.03 per unit of height.
  node.u = truncateToInt32(std::fabs(std::atan2(hy, hx)) * 16777216.0 / kPi32);
  node.v = truncateToInt32(hz * 9830400.0 / kRadius);
  node.brightness = 0;
  return node;
}

namespace {

// 6.28, not 2 pi: the extra roll swings just short of a full turn.
double rollAt(float t) {
  const double td = t;
  return correctly_rounded::sin(0.03 * td) * correctly_rounded::cos(0.05 * td) * 6.28;
}


#if defined(VELMOR_NODE_RAYS_AVX2)

// castSphereRay four rays at a time, the same operations in the same order;
// only the azimuth's arc tangent is taken one hit at a time.
__attribute__((target("avx2"))) void castNodesAvx2(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  const __m256d camX = _mm256_set1_pd(cam.x);
  const __m256d camY = _mm256_set1_pd(cam.y);
  const __m256d camZ = _mm256_set1_pd(cam.z);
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
    nodeRayRowAvx2(axes, row * 8, rays);
    for (int32_t lane = 0; lane < kNodeRowLanes; lane += 4) {
      const __m256d nx = _mm256_load_pd(rays.x + lane);
      const __m256d ny = _mm256_load_pd(rays.y + lane);
      const __m256d nz = _mm256_load_pd(rays.z + lane);
      const __m256d qa = _mm256_cvtps_pd(_mm256_cvtpd_ps(
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz))));
      const __m256d qb = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(
          _mm256_set1_pd(2.0),
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, camX), _mm256_mul_pd(ny, camY)), _mm256_mul_pd(nz, camZ)))));
      const __m256d qbSquared = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(qb, qb)));
      const __m256d disc = _mm256_sub_pd(qbSquared, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), qa), qc));
      __m256d hit = _mm256_cmp_pd(disc, zero, _CMP_GT_OQ);
      const __m256d s = _mm256_sqrt_pd(disc);
      const __m256d twoQa = _mm256_mul_pd(_mm256_set1_pd(2.0), qa);
      const __m256d minusQb = _mm256_xor_pd(qb, _mm256_set1_pd(-0.0));
      __m256d along = _mm256_div_pd(_mm256_sub_pd(minusQb, s), twoQa);
      along = _mm256_blendv_pd(along, _mm256_div_pd(_mm256_sub_pd(s, qb), twoQa),
                               _mm256_cmp_pd(along, zero, _CMP_LT_OQ));
      hit = _mm256_and_pd(hit, _mm256_cmp_pd(along, zero, _CMP_GT_OQ));
      hits[lane / 4] = _mm256_movemask_pd(hit);
      _mm256_store_pd(hitX + lane, _mm256_add_pd(camX, _mm256_mul_pd(along, nx)));
      _mm256_store_pd(hitY + lane, _mm256_add_pd(camY, _mm256_mul_pd(along, ny)));
      const __m256d hz = _mm256_add_pd(camZ, _mm256_mul_pd(along, nz));
      _mm_store_si128(reinterpret_cast<__m128i*>(rowV + lane),
                      _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_mul_pd(hz, _mm256_set1_pd(9830400.0)),
                                                        _mm256_set1_pd(kRadius))));
    }
    for (int32_t col = 0; col < NodeGrid::kColumns; ++col) {
      if ((hits[col / 4] >> (col % 4) & 1) == 0) {
        grid.set(col, row, 0x7F000000, 0x7F000000, 256);
        continue;
      }
      const Fixed16 u = truncateToInt32(std::fabs(std::atan2(hitY[col], hitX[col])) * 16777216.0 / kPi32);
      grid.set(col, row, u, rowV[col], 0);
    }
  }
}

#endif

}  // namespace

void VLM_BoxFDBoule::castNodesPlain(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = castSphereRay(nodeRay(axes, gx, gy), cam);
      grid.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

void VLM_BoxFDBoule::castRaysPlain(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(sharedState().fdBoule.basis, forwardAt(t), rollAt(t));
  castNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDBoule::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(sharedState().fdBoule.basis, forwardAt(t), rollAt(t));
  castNodes(axes, cam, grid_);
}

void VLM_BoxFDBoule::castNodes(const CameraAxes& axes, const Vec3f& cam, NodeGrid& grid) {
#if defined(VELMOR_NODE_RAYS_AVX2)
  if (cpu_features::hasAvx2()) {
    castNodesAvx2(axes, cam, grid);
    return;
  }
#endif
  castNodesPlain(axes, cam, grid);
}

void VLM_BoxFDBoule::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  castRays(valueOf(functions, 0));
  drawNodeGrid<SaturatingShading>(grid_, inputs[0]->pixels, out);
}

// Only the camera basis lasts from frame to frame.
void VLM_BoxFDBoule::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float t = valueOf(functions, 0);
  buildCameraBasis(sharedState().fdBoule.basis, forwardAt(t), rollAt(t));
}
