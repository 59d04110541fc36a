#pragma once

#include "script/VLM_Box.h"

// Clears its output to black. Functions 0 and 1: switches.
class VLM_BoxClearSurface : public VLM_Box {
 public:
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
