#pragma once

#include "script/VLM_Fonction.h"

class VLM_FnctStrobo : public VLM_Fonction {
 public:
  int32_t init(const std::string& params) override;
  float value() const override { return value_; }
  void update(float time) override;

 private:
  // 1.0 on the first onLength rows of every period rows, counted from rowOffset.
  int32_t period_ = 0;
  int32_t onLength_ = 0;
  int32_t rowOffset_ = 0;
  float value_ = 0.0f;
};
