#include "boxes/3d/VLM_BoxParticules3D.h"

#include <algorithm>
#include <cmath>

#include "boxes/3d/attractor_pull/attractor_pull.h"
#include "boxes/3d/particle_count.h"
#include "math/correctly_rounded.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/box_contract.h"
#include "script/shared_state.h"

namespace {

// 1/32767 in single precision: maps a random number to 0..1.
constexpr float kUnit = 1.0f / 32767.0f;
// Distance of the camera from the swarm's centre, in world units.
constexpr double kViewDistance = 400.0;
constexpr double kMoveFraction = 0.05;

// Zero, infinite or undefined: the direction it would give is meaningless.
bool usableLength(double length) { return length > 0.0 && std::isfinite(length); }

}  // namespace

int32_t VLM_BoxParticules3D::init(const std::string& params) {
  attractorCount_ = kAttractorCount;
  attractors_.assign(3 * kAttractorCount, 0.0f);
  for (int32_t j = 0; j < kAttractorCount; ++j) {
    // 6.28, not 2 pi: the loop deliberately does not quite close.
    const double t = j * 6.28 / kAttractorCount;
    attractors_[3 * j] = static_cast<float>(200.0 * correctly_rounded::sin(5.0 * t));
    attractors_[3 * j + 1] = static_cast<float>(200.0 * correctly_rounded::sin(2.0 * t));
    attractors_[3 * j + 2] = static_cast<float>(200.0 * correctly_rounded::sin(3.0 * t));
  }

  count_ = parseParticleCount(params);
  positions_.assign(3 * static_cast<size_t>(count_), 0.0f);
  velocities_.assign(3 * static_cast<size_t>(count_), 0.0f);
  forces_.assign(3 * static_cast<size_t>(count_), 0.0);
  for (int32_t i = 0; i < count_; ++i) {
    for (int c = 0; c < 3; ++c) positions_[3 * i + c] = static_cast<float>(nextRandom() % 256 - 128);
    // Divided by the count: large swarms start slowly.
    for (int c = 0; c < 3; ++c) {
      velocities_[3 * i + c] =
          static_cast<float>((nextRandom() * static_cast<double>(kUnit) - 0.5) / count_ * 30.0);
    }
  }
  return 0;
}

void VLM_BoxParticules3D::placeParticle(int32_t i, float x, float y, float z, float vx, float vy, float vz) {
  positions_[3 * i] = x;
  positions_[3 * i + 1] = y;
  positions_[3 * i + 2] = z;
  velocities_[3 * i] = vx;
  velocities_[3 * i + 1] = vy;
  velocities_[3 * i + 2] = vz;
}

void VLM_BoxParticules3D::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  move(out, functions, inputs, true);
}

void VLM_BoxParticules3D::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  move(out, functions, inputs, false);
}

void VLM_BoxParticules3D::move(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs, bool draw) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float speed = valueOf(functions, 2);
  const float pull = valueOf(functions, 1);
  const float theta = valueOf(functions, 0);
  const VLM_Surface& sprite = *inputs[0];

  const double phi = 1.3 * theta;
  const double cosTheta = correctly_rounded::cos(theta), sinTheta = correctly_rounded::sin(theta);
  const double cosPhi = correctly_rounded::cos(phi), sinPhi = correctly_rounded::sin(phi);
  // The pulls first, all particles at once: a particle's pull depends on
  // nothing but its own position and the fixed attractors.
  attractor_pull::pullForces(positions_.data(), count_, attractors_.data(), attractorCount_, forces_.data());

  for (int32_t i = 0; i < count_; ++i) {
    float* p = &positions_[3 * i];
    float* v = &velocities_[3 * i];
    const double* force = &forces_[3 * i];
    // A particle on an attractor has no pull direction (0 times an infinite
    // weight): its velocity is left as it is for this frame.
    const double forceLength = std::sqrt(force[0] * force[0] + force[1] * force[1] + force[2] * force[2]);
    if (usableLength(forceLength)) {
      for (int c = 0; c < 3; ++c) v[c] = static_cast<float>(v[c] + pull * force[c] / forceLength);
    }
    const double velocityLength = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                            static_cast<double>(v[2]) * v[2]);
    if (usableLength(velocityLength)) {
      for (int c = 0; c < 3; ++c) v[c] = static_cast<float>(speed * v[c] / velocityLength);
    }
    for (int c = 0; c < 3; ++c) p[c] = static_cast<float>(p[c] + kMoveFraction * v[c]);

    if (!draw) continue;
    // Camera turning by theta about x and by 1.3 theta about y.
    const double m = p[2] * cosTheta + p[1] * sinTheta;
    const double depth = p[0] * sinPhi + m * cosPhi + kViewDistance;
    if (!(depth > 1.0)) continue;  // behind or at the camera
    const int32_t sx = truncateToInt32(((p[0] * cosPhi - m * sinPhi) / depth + 1.0) * 256.0);
    if (sx <= 0 || sx >= 511) continue;
    const int32_t sy = truncateToInt32((p[1] * cosTheta - p[2] * sinTheta) / depth * 256.0 + 128.0);
    if (sy <= 0 || sy >= 255) continue;

    // Nearer is larger and brighter: full weight from depth 128 on.
    const float zoom = static_cast<float>(256.0 / depth);
    const int32_t weight = std::clamp(truncateToInt32(zoom * 128.0f), 0, 255);
    out.zoomAddWeighted(sprite, sx, sy, zoom, weight);
  }
}
