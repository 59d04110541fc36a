#pragma once

#include "script/VLM_Box.h"

// Copies input 0 over its output. Functions 0 and 1: switches.
class VLM_BoxCopier : public VLM_Box {
 public:
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
