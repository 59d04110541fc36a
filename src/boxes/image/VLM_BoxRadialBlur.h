#pragma once

#include "script/VLM_Box.h"

// Light streaks radiating from a point, on its 512 x 256 output.
// Functions 0 and 1: centre x and y (truncated toward zero). Functions 2 and
// 3: switches.
class VLM_BoxRadialBlur : public VLM_Box {
 public:
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
