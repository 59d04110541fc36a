/*
 * Draws the two planes by placing a camera for the phase, casting node rays into the instance's
 * grid_, and interpolating that grid over the output. The camera basis is shared by the type and
 * changed by each cast, plain or fast. advanceState repeats just that change for a frame that is
 * not drawn.
 */
#include "boxes/procedural/VLM_BoxFDVoxel.h"

#include <cmath>

#include "boxes/procedural/node_blocks/node_blocks.h"
#include "boxes/procedural/wall_rays/wall_rays.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

// One camera basis for the type, shared by its instances.
ClassState<CameraBasisState> cameraBasis;

}  // namespace

Vec3f VLM_BoxFDVoxel::cameraPosition(float t) {
  const double td = t;
  return {static_cast<float>(1000.0 * correctly_rounded::cos(0.3 * td)), 320.0f,
          static_cast<float>(1000.0 * correctly_rounded::sin(0.3 * td))};
}

Vec3f VLM_BoxFDVoxel::forwardAt(float t) {
  const double td = t;
  const Vec3f cam = cameraPosition(t);
  // The target coordinate is rounded to single precision first, but the difference is taken in
  // double.
  const double dx = static_cast<double>(static_cast<float>(1000.0 * correctly_rounded::cos(0.13 * td))) - cam.x;
  const double dz = static_cast<double>(static_cast<float>(1000.0 * correctly_rounded::sin(0.11 * td))) - cam.z;
  // The target is always 4680 above the camera (21 902 400 = 4680 squared).
  const double length = std::sqrt(dx * dx + dz * dz + 21902400.0);
  // The length is at least 4680, so the division never meets zero. At t = 0 camera and target
  // share x and z, which gives (0, 1, 0); the y part stays above 0.85 at other phases.
  return {static_cast<float>(dx / length), static_cast<float>(4680.0 / length), static_cast<float>(dz / length)};
}

void VLM_BoxFDVoxel::castRaysPlain(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
  wall_rays::castWallNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDVoxel::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
  wall_rays::castWallNodes(axes, cam, grid_);
}

void VLM_BoxFDVoxel::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  castRays(valueOf(functions, 0));
  node_blocks::drawNodeGrid<SaturatingShading>(grid_, inputs[0]->pixels, out);
}

// Only the camera basis lasts from frame to frame.
void VLM_BoxFDVoxel::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float t = valueOf(functions, 0);
  // Must pass the same direction and zero roll as castRays, or the shared basis would differ from
  // that of a drawn frame.
  buildCameraBasis(cameraBasis.get(), forwardAt(t), 0.0);
}
