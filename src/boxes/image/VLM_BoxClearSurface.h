/*
 * Declares a box that needs no input picture: its result doesn't depend on earlier pixels, which
 * is why kReplay sets overwritesOutput.
 */
#pragma once

#include "script/box_contract.h"

// Clears its output to black. Functions 0 and 1: switches.
class VLM_BoxClearSurface : public ContractedBox<VLM_BoxClearSurface> {
 public:
  static constexpr BoxContract kContract{.switches = {0, 1}, .functionRoles = "switch, switch"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = true};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
