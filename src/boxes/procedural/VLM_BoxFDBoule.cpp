#include "boxes/procedural/VLM_BoxFDBoule.h"

#include <cmath>

#include "boxes/procedural/ball_rays/cast_ball_nodes.h"
#include "boxes/procedural/ball_rays/cast_ball_nodes_setup.h"
#include "boxes/procedural/node_blocks/draw_node_grid.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

// One camera basis for the type, shared by its instances.
ClassState<CameraBasisState> cameraBasis;

}  // namespace

using ball_rays::kRadius;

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
  node.u = ball_rays::azimuthColumn(hx, hy);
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

}  // namespace

void VLM_BoxFDBoule::castRaysPlain(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), rollAt(t));
  castBallNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDBoule::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), rollAt(t));
  castBallNodes(axes, cam, grid_);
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
  buildCameraBasis(cameraBasis.get(), forwardAt(t), rollAt(t));
}
