#pragma once

#include "script/box_contract.h"

// Rebuilds its output from input 0, each pixel pulled diagonally from
// further down and right by an amount the blue channel of input 1 (the
// displacement map) sets. Function 0: amount (0 keeps the picture).
// Function 1: switch.
class VLM_BoxDispersion : public ContractedBox<VLM_BoxDispersion> {
 public:
  static constexpr BoxContract kContract{.switches = {1},
                                         .functions = {0},
                                         .inputs = {0, 1},
                                         .functionRoles = "amount, switch",
                                         .inputRoles = "picture, displacement map"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // Source and map are addressed with the output's width and height; either
  // may be the output itself. Does nothing when either is smaller than the
  // output in width or height. The pixels are the dispersion kernel's
  // (boxes/image/dispersion/dispersion.h).
  static void disperse(VLM_Surface& out, const VLM_Surface& source, const VLM_Surface& map, float amount);
  // The pull per map step, from the amount; a negative amount pulls nothing.
  static uint32_t pullAmount(float amount);
};
