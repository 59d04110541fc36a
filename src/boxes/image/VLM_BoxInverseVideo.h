#pragma once

#include "script/VLM_Box.h"

// Colour negative of its output. Functions 0 and 1: switches.
class VLM_BoxInverseVideo : public VLM_Box {
 public:
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
