#pragma once

#include "script/box_contract.h"

// Shifts each row of its output sideways by an amount that two sines over
// the row number give: an interference jitter. Function 0: amount (0 keeps
// the picture). Functions 1 and 2: switches.
class VLM_BoxParasitize : public ContractedBox<VLM_BoxParasitize> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2}, .functions = {0}, .functionRoles = "amount, switch, switch"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // Shifts the rows in place; a shifted row keeps its old pixels on the side
  // it moves away from.
  static void parasitize(VLM_Surface& surface, float amount);
  // The shift of row y (negative: to the left).
  static int32_t rowOffset(int32_t y, int32_t height, float amount);
};
