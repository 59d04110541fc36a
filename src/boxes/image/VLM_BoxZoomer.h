#pragma once

#include "script/box_contract.h"

// Accepted in a script; reads nothing and draws nothing.
class VLM_BoxZoomer : public ContractedBox<VLM_BoxZoomer> {
 public:
  static constexpr BoxContract kContract{};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};
};
