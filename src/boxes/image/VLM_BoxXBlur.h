#pragma once

#include "script/box_contract.h"

// Smears each row of its 512 x 256 output to the right, in place.
// Function 0: sharpness (1 keeps the picture, 0 turns it black).
// Functions 1 and 2: switches.
class VLM_BoxXBlur : public ContractedBox<VLM_BoxXBlur> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .output = {.width = 512, .height = 256},
                                         .functionRoles = "sharpness, switch, switch"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // Column 0 of every row becomes black; every other pixel is blended with
  // its already smeared left neighbour. `out` must be 512 x 256.
  static void horizontalBlurPass(VLM_Surface& out, float sharpness);
};
