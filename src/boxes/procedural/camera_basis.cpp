#include "boxes/procedural/camera_basis.h"

#include <cmath>

#if defined(VELMOR_NODE_RAYS_AVX2)
#include <immintrin.h>

#include "raster/correctly_rounded.h"
#endif

CameraAxes buildCameraBasis(CameraBasisState& state, const Vec3f& forward, double roll) {
  const double dx = forward.x;
  const double dy = forward.y;
  const double dz = forward.z;
  const double y = std::sqrt(dx * dx + dy * dy);
  if (y != 0.0) {
    state.forward = forward;
    state.right = {static_cast<float>(-dy / y), static_cast<float>(dx / y), 0.0f};
    state.up = {static_cast<float>(dx * dz / y), static_cast<float>(dy * dz / y), static_cast<float>(-y)};
    state.stored = true;
  } else if (!state.stored) {
    state.forward = forward;
    state.right = {1.0f, 0.0f, 0.0f};
    state.up = {0.0f, 0.0f, 1.0f};
    state.stored = true;
  }
  const double ry = state.right.y;
  const double uy = state.up.y;
  const double w = std::sqrt(ry * ry + uy * uy);
  if (w != 0.0) {
    state.rollCos = static_cast<float>(ry / w);
    state.rollSin = static_cast<float>(uy / w);
  }
  const double theta =
      correctly_rounded::atan2(static_cast<double>(state.rollSin), static_cast<double>(state.rollCos)) + roll;
  state.cosTheta = correctly_rounded::cos(theta);
  state.sinTheta = correctly_rounded::sin(theta);

  const Vec3f& rt = state.right;
  const Vec3f& up = state.up;
  const double c = state.cosTheta;
  const double s = state.sinTheta;
  CameraAxes axes;
  axes.sx = {static_cast<float>(up.x * c - rt.x * s), static_cast<float>(up.y * c - rt.y * s),
             static_cast<float>(up.z * c - rt.z * s)};
  axes.sy = {static_cast<float>(up.x * s + rt.x * c), static_cast<float>(up.y * s + rt.y * c),
             static_cast<float>(up.z * s + rt.z * c)};
  axes.forward = state.forward;
  return axes;
}

Vec3f nodeRay(const CameraAxes& axes, int32_t gx, int32_t gy) {
  const double x = gx - 256;
  const double yr = gy - 128;
  const double dx = x * axes.sx.x + yr * axes.sy.x + 256.0 * axes.forward.x;
  const double dy = x * axes.sx.y + yr * axes.sy.y + 256.0 * axes.forward.y;
  const double dz = x * axes.sx.z + yr * axes.sy.z + 256.0 * axes.forward.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  return {static_cast<float>(dx / length), static_cast<float>(dy / length), static_cast<float>(dz / length)};
}

#if defined(VELMOR_NODE_RAYS_AVX2)

__attribute__((target("avx2"))) void nodeRayRowAvx2(const CameraAxes& axes, int32_t gy, NodeRayRow& row) {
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

#endif
