#pragma once

#include <cstdint>

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "script/box_contract.h"

// A texture-mapped tunnel seen from a camera that turns about three axes and
// breathes in and out: one ray per node of the class-level grid, then block
// interpolation with signed brightness. No parameters.
// Function 0: phase t. Function 1: switch. Input 0: 256 x 256 texture.
// Output: 512 x 256, fully written.
class VLM_BoxFDTunnel : public ContractedBox<VLM_BoxFDTunnel> {
 public:
  static constexpr BoxContract kContract{.switches = {1},
                                         .functions = {0},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.minPixels = SignedShading::kMinTexels},
                                         .functionRoles = "phase, switch",
                                         .inputRoles = "256 x 256 texture"};
  // Its class grid is rewritten whole every frame.
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = true};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  struct Camera {
    Vec3f right;
    Vec3f up;
    Vec3f forward;
  };
  static Camera cameraAt(float t);
  // Integer brightness (before the 24.8 shift) for a hit at `dist` along
  // the dominant axis; brighter near, darker beyond 5000.
  static int32_t brightnessForDistance(double dist);
  // Casts the 65 x 33 node rays of phase t into the grid: castRaysPlain
  // one node at a time (castTunnelNodesPlain), castRays with the fastest
  // tier of the same nodes (castTunnelNodes).
  static void castRaysPlain(float t, NodeGrid& grid);
  static void castRays(float t, NodeGrid& grid);
  // The grid of the type, shared by its instances.
  static NodeGrid& classGrid();
};

// Inline: every tier of the node loop calls it once per node.
inline int32_t VLM_BoxFDTunnel::brightnessForDistance(double dist) {
  if (dist < 5000.0) {
    const int32_t b = truncateToInt32(255.0 - 0.1 * dist);
    return b > 0 ? b : 0;
  }
  // Through a 64-bit integer: a miss (largest float distance) falls outside
  // its range and comes out as 0, far hits darken.
  return lowWordOfTruncation(-0.02 * (dist - 5000.0));
}
