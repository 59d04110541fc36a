#pragma once

#include <array>

#include "boxes/procedural/node_grid.h"
#include "script/box_contract.h"

// A 512 x 256 picture seen through a circular ripple that pushes it
// radially back and forth and lights the wave crests; nodes of a grid,
// then block interpolation with a 512-wide texture. No parameters.
// Function 0: phase. Function 1: amount (0..1). Function 2: scale.
// Functions 3 and 4: switches. Input 0: 512 x 256 picture.
// Output: 512 x 256, fully written.
class VLM_BoxDeformation : public ContractedBox<VLM_BoxDeformation> {
 public:
  static constexpr BoxContract kContract{.switches = {3, 4},
                                         .functions = {0, 1, 2},
                                         .inputs = {0},
                                         .output = {.width = 512, .height = 256},
                                         .input0 = {.minPixels = WideTextureShading::kMinTexels},
                                         .functionRoles = "phase, amount, scale, switch, switch",
                                         .inputRoles = "512 x 256 picture"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = true};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  VLM_BoxDeformation();

  // computeRipplePlain states the arithmetic one node at a time;
  // computeRipple gives the same nodes from tables built once and one wave
  // per group of mirrored nodes.
  void computeRipplePlain(float phase, float amt, float scale);
  void computeRipple(float phase, float amt, float scale);
  const NodeGrid& grid() const { return grid_; }

 private:
  // The ripple centre lies halfway between node columns 32 and 33 and
  // between node rows 16 and 17, so node column j and 65 - j (1..64) sit at
  // opposite, equal offsets, as do node rows i and 33 - i (1..32): their
  // radii, and so their waves and brightness, are the same. Columns 0..32
  // and rows 0..16 stand for all.
  static constexpr int32_t kHalfColumns = 33;
  static constexpr int32_t kHalfRows = 17;
  static constexpr int32_t mirroredColumn(int32_t j) { return j <= 32 ? j : 65 - j; }
  static constexpr int32_t mirroredRow(int32_t i) { return i <= 16 ? i : 33 - i; }

  NodeGrid grid_;
  // Per node (grid order): the unit vector away from the centre and 256
  // times the offset, which do not change from frame to frame.
  std::array<double, NodeGrid::kNodes> unitX_{};
  std::array<double, NodeGrid::kNodes> unitY_{};
  std::array<double, NodeGrid::kNodes> offsetX256_{};
  std::array<double, NodeGrid::kNodes> offsetY256_{};
  // Per mirrored group (column * kHalfRows + row): 7 times the radius, and
  // this frame's wave and brightness.
  std::array<double, kHalfColumns * kHalfRows> radius7_{};
  std::array<double, kHalfColumns * kHalfRows> wave_{};
  std::array<Fixed8, kHalfColumns * kHalfRows> brightness_{};
};
