#pragma once

#include "script/VLM_Fonction.h"

class VLM_FnctSin : public VLM_Fonction {
 public:
  int32_t init(const std::string& params) override;
  float value() const override { return value_; }
  void update(float time) override;

 private:
  // v = sin(time * frequency + phase) * amplitude + offset, in radians.
  float frequency_ = 0.0f;
  float phase_ = 0.0f;
  float amplitude_ = 0.0f;
  float offset_ = 0.0f;
  float value_ = 0.0f;
};
