#pragma once

#include "script/box_contract.h"

// Smears each column of its 512 x 256 output downward, in place.
// Parameter: one number, 0 for the uniform mode, anything else for the
// column-dependent brightening mode (no number: uniform).
// Function 0: strength. Functions 1 and 2: switches.
class VLM_BoxYBlur : public ContractedBox<VLM_BoxYBlur> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .output = {.width = 512, .height = 256},
                                         .functionRoles = "strength, switch, switch",
                                         .parameters = "[MODE NUMBER]"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  enum class Mode { Uniform, Brightening };

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  Mode mode() const { return mode_; }

  // Row 0 becomes black; every other pixel is blended with its already
  // smeared upper neighbour. `out` must be 512 x 256.
  static void verticalBlurPass(VLM_Surface& out, float strength, Mode mode);

 private:
  Mode mode_ = Mode::Uniform;
};
