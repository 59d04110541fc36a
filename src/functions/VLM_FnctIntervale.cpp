#include "functions/VLM_FnctIntervale.h"

#include <cstdio>

#include "script/shared_state.h"

int32_t VLM_FnctIntervale::init(const std::string& params) {
  std::sscanf(params.c_str(), "%d %d", &firstPattern_, &lastPattern_);
  return 0;
}

void VLM_FnctIntervale::update(float) {
  const int32_t pattern = sharedState().music.pattern;
  value_ = firstPattern_ <= pattern && pattern <= lastPattern_ ? 1.0f : 0.0f;
}
