#include "boxes/procedural/VLM_BoxFDVoxel.h"

#include <cmath>

#include "boxes/procedural/node_blocks/draw_node_grid.h"
#include "boxes/procedural/wall_rays/cast_wall_nodes.h"
#include "boxes/procedural/wall_rays/cast_wall_nodes_setup.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

// One camera basis for the type, shared by its instances.
ClassState<CameraBasisState> cameraBasis;

using wall_rays::kPhase;
using wall_rays::kWave;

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

void VLM_BoxFDVoxel::castRaysPlain(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
  castWallNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDVoxel::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
  castWallNodes(axes, cam, grid_);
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
  buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
}
