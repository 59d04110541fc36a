#pragma once

#include "script/box_contract.h"

// Accepted in a script; reads nothing and draws nothing.
class VLM_BoxZoomer : public VLM_Box {
 public:
  static constexpr BoxContract kContract{};
};
