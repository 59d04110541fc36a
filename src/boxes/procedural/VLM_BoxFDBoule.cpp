/*
 * Draws the ball's inside by turning the phase into a camera position, a viewing direction and a
 * roll, casting node rays from them into grid_, and interpolating that grid over the output. The
 * grid belongs to the instance, but the camera basis is shared by the type and updated by each
 * cast. advanceState makes the same basis update without casting or drawing.
 */
#include "boxes/procedural/VLM_BoxFDBoule.h"

#include <cmath>

#include "boxes/procedural/ball_rays/ball_rays.h"
#include "boxes/procedural/node_blocks/node_blocks.h"
#include "math/correctly_rounded.h"
#include "script/box_contract.h"
#include "script/class_state.h"

namespace {

// One camera basis for the type, shared by its instances.
ClassState<CameraBasisState> cameraBasis;

}  // namespace

// The camera stays in the plane z = 0, at most 4950 from the origin, so it keeps at least 50 units
// from the ball's surface at radius 5000.
Vec3f VLM_BoxFDBoule::cameraPosition(float t) {
  const double td = t;
  return {static_cast<float>(4950.0 * correctly_rounded::cos(0.3 * td) * correctly_rounded::cos(0.01 * td)),
          static_cast<float>(4950.0 * correctly_rounded::sin(0.3 * td) * correctly_rounded::cos(0.01 * td)), 0.0f};
}

// At t = 0 the camera is at (4950, 0, 0) and the target at (2000, 0, 0), so the difference of
// -2950 over a length of 2950 gives (-1, 0, 0).
Vec3f VLM_BoxFDBoule::forwardAt(float t) {
  const double td = t;
  const Vec3f cam = cameraPosition(t);
  const Vec3f target = {static_cast<float>(2000.0 * correctly_rounded::cos(0.5 * td)),
                        static_cast<float>(2000.0 * correctly_rounded::sin(0.63 * td)),
                        static_cast<float>(2000.0 * correctly_rounded::sin(0.3 * td))};
  const float dx = target.x - cam.x;
  const float dy = target.y - cam.y;
  const float dz = target.z - cam.z;
  // The squares are summed in double precision, and the root is rounded to single before it
  // divides.
  const float length = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                                    static_cast<double>(dz) * dz));
  return {dx / length, dy / length, dz / length};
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
  ball_rays::castBallNodesPlain(axes, cam, grid_);
}

void VLM_BoxFDBoule::castRays(float t) {
  const Vec3f cam = cameraPosition(t);
  const CameraAxes axes = buildCameraBasis(cameraBasis.get(), forwardAt(t), rollAt(t));
  ball_rays::castBallNodes(axes, cam, grid_);
}

void VLM_BoxFDBoule::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  castRays(valueOf(functions, 0));
  node_blocks::drawNodeGrid<SaturatingShading>(grid_, inputs[0]->pixels, out);
}

// Only the camera basis lasts from frame to frame.
void VLM_BoxFDBoule::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  // The same check as in process, so a frame that process would skip leaves the shared basis alone
  // here too.
  if (!contractMet(kContract, out, functions, inputs)) return;
  const float t = valueOf(functions, 0);
  // The arguments must match those in castRays; the returned axes are dropped because only the
  // update of the shared state is wanted.
  buildCameraBasis(cameraBasis.get(), forwardAt(t), rollAt(t));
}
