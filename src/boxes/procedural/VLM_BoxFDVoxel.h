#pragma once

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "script/box_contract.h"

// Two parallel planes (y = +1000 and y = -1000) whose texture is displaced
// by a sinusoidal height field and brightened with distance, seen from a
// camera between them: one ray per grid node, then block interpolation.
// No parameters. Function 0: phase t. Functions 1 and 2: switches.
// Input 0: 256 x 256 texture. Output: 512 x 256, fully written.
class VLM_BoxFDVoxel : public ContractedBox<VLM_BoxFDVoxel> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.minPixels = SaturatingShading::kMinTexels},
                                         .functionRoles = "phase, switch, switch",
                                         .inputRoles = "256 x 256 texture"};
  // The camera bases: state of the type, made from the phase alone.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = true};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  static Vec3f cameraPosition(float t);
  static Vec3f forwardAt(float t);
  // Fills this box's grid for phase t; updates the type's camera basis.
  // castRaysPlain casts one node at a time (wall_rays::castWallNodesPlain);
  // castRays takes the fastest tier of the same nodes (wall_rays).
  void castRaysPlain(float t);
  void castRays(float t);
  const NodeGrid& grid() const { return grid_; }

 private:
  NodeGrid grid_;
};
