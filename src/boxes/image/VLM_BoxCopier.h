#pragma once

#include "script/box_contract.h"

// Copies input 0 over its output. Functions 0 and 1: switches.
class VLM_BoxCopier : public VLM_Box {
 public:
  static constexpr BoxContract kContract{.switches = {0, 1}, .inputs = {0}, .functionRoles = "switch, switch", .inputRoles = "picture"};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
