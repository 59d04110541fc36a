#pragma once

#include "script/box_contract.h"

// Light streaks radiating from a point, on its 512 x 256 output.
// Functions 0 and 1: centre x and y (truncated toward zero). Functions 2 and
// 3: switches.
class VLM_BoxRadialBlur : public ContractedBox<VLM_BoxRadialBlur> {
 public:
  static constexpr BoxContract kContract{.switches = {2, 3},
                                         .functions = {0, 1},
                                         .output = {.width = 512, .height = 256},
                                         .functionRoles = "centre x, centre y, switch, switch"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
};
