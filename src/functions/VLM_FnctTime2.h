#pragma once

#include "script/VLM_Fonction.h"

class VLM_FnctTime2 : public VLM_Fonction {
 public:
  int32_t init(const std::string& params) override;
  float value() const override { return value_; }
  void update(float time) override;

 private:
  // v = ((row + fraction / 256) / 64 - start) * speed + offset; restarts every pattern.
  float speed_ = 1.0f;
  float start_ = 0.0f;
  float offset_ = 0.0f;
  float value_ = 0.0f;
};
