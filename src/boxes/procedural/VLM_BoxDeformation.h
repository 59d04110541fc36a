#pragma once

#include "boxes/procedural/node_grid.h"
#include "script/VLM_Box.h"

// A 512 x 256 picture seen through a circular ripple that pushes it
// radially back and forth and lights the wave crests; nodes of a grid,
// then block interpolation with a 512-wide texture. No parameters.
// Function 0: phase. Function 1: amount (0..1). Function 2: scale.
// Functions 3 and 4: switches. Input 0: 512 x 256 picture.
// Output: 512 x 256, fully written.
class VLM_BoxDeformation : public VLM_Box {
 public:
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  void computeRipple(float phase, float amt, float scale);
  const NodeGrid& grid() const { return grid_; }

 private:
  NodeGrid grid_;
};
