#pragma once

#include <cstdint>

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "boxes/procedural/tunnel_rays/tunnel_rays.h"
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

  // The tunnel's camera for phase t: it turns about three axes and
  // breathes in and out.
  static tunnel_rays::Camera cameraAt(float t);
  // Casts the 65 x 33 node rays of phase t into the grid: castRaysPlain
  // one node at a time (tunnel_rays::castTunnelNodesPlain), castRays with
  // the fastest tier of the same nodes (tunnel_rays).
  static void castRaysPlain(float t, NodeGrid& grid);
  static void castRays(float t, NodeGrid& grid);
  // The grid of the type, shared by its instances.
  static NodeGrid& classGrid();
};
