#pragma once

#include "script/box_contract.h"

// Copies input 0 over its output. Functions 0 and 1: switches.
class VLM_BoxCopier : public ContractedBox<VLM_BoxCopier> {
 public:
  static constexpr BoxContract kContract{.switches = {0, 1}, .inputs = {0}, .functionRoles = "switch, switch", .inputRoles = "picture"};
  // A copy covers the output only from a surface at least as large (overwritesOutput).
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = true};

  bool overwritesOutput(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) const override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
