#pragma once

#include "boxes/procedural/camera_basis.h"
#include "boxes/procedural/node_grid.h"
#include "script/box_contract.h"

// The inside of a textured ball of radius 5000, seen from a camera that
// circles inside it and looks at a wandering target: one ray per grid node,
// then block interpolation with brightening. No parameters.
// Function 0: phase t. Functions 1 and 2: switches. Input 0: 256 x 256
// texture. Output: 512 x 256, fully written.
class VLM_BoxFDBoule : public ContractedBox<VLM_BoxFDBoule> {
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
  // Forward direction towards the target of phase t.
  static Vec3f forwardAt(float t);
  // Fills this box's grid for phase t; updates the type's camera basis.
  // castRaysPlain casts one node at a time (ball_rays::castBallNodesPlain);
  // castRays takes the fastest tier of the same nodes (ball_rays).
  void castRaysPlain(float t);
  void castRays(float t);
  const NodeGrid& grid() const { return grid_; }

 private:
  NodeGrid grid_;
};
