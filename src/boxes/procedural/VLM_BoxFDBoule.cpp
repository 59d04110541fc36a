#include "boxes/procedural/VLM_BoxFDBoule.h"

#include <cmath>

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
  return {static_cast<float>(4950.0 * std::cos(0.3 * td) * std::cos(0.01 * td)),
          static_cast<float>(4950.0 * std::sin(0.3 * td) * std::cos(0.01 * td)), 0.0f};
}

Vec3f VLM_BoxFDBoule::forwardAt(float t) {
  const double td = t;
  const Vec3f cam = cameraPosition(t);
  const Vec3f target = {static_cast<float>(2000.0 * std::cos(0.5 * td)), static_cast<float>(2000.0 * std::sin(0.63 * td)),
                        static_cast<float>(2000.0 * std::sin(0.3 * td))};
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

void VLM_BoxFDBoule::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const double td = t;
  // 6.28, not 2 pi: the extra roll swings just short of a full turn.
  const double roll = std::sin(0.03 * td) * std::cos(0.05 * td) * 6.28;
  const CameraAxes axes = buildCameraBasis(sharedState().fdBoule.basis, forwardAt(t), roll);
  for (int32_t gy = 0; gy <= 256; gy += 8) {
    for (int32_t gx = 0; gx <= 512; gx += 8) {
      const NodeValue node = castSphereRay(nodeRay(axes, gx, gy), cam);
      grid_.set(gx / 8, gy / 8, node.u, node.v, node.brightness);
    }
  }
}

void VLM_BoxFDBoule::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {1, 2}) || !hasFunctions(functions, {0}) || !hasInputs(inputs, {0})) return;
  if (!out.hasSize(512, 256) || inputs[0]->pixelCount() < SaturatingShading::kMinTexels) return;
  castRays(valueOf(functions, 0));
  drawNodeGrid<SaturatingShading>(grid_, inputs[0]->pixels, out);
}
