/*
 * Declares a box that works in place: its result depends on the pixels already in the output, so
 * kReplay leaves overwritesOutput false.
 */
#pragma once

#include "script/box_contract.h"

// Colour negative of its output. Functions 0 and 1: switches.
class VLM_BoxInverseVideo : public ContractedBox<VLM_BoxInverseVideo> {
 public:
  static constexpr BoxContract kContract{.switches = {0, 1}, .functionRoles = "switch, switch"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
