#pragma once

#include "script/box_contract.h"

// Darkens ("sub"), brightens ("add") or scales ("mul") its output by a level.
// Function 0: level, 0.0..1.0 mapped to 0..255. Functions 1 and 2: switches.
class VLM_BoxFader : public ContractedBox<VLM_BoxFader> {
 public:
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .functionRoles = "level, switch, switch",
                                         .parameters = "MODE",
                                         .modeWords = {"sub", "add", "mul"}};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  enum class Mode { None, Subtract, Add, Multiply };

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  Mode mode() const { return mode_; }

  // value * 255 in single precision, truncated, clamped to 0..255.
  static int32_t levelFromValue(float value);

 private:
  // A box whose mode word was rejected stays inert.
  Mode mode_ = Mode::None;
};
