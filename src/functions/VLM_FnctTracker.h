#pragma once

#include "script/VLM_Fonction.h"

class VLM_FnctTracker : public VLM_Fonction {
 public:
  int32_t init(const std::string& params) override;
  float value() const override { return value_; }
  void update(float time) override;

 private:
  // A level per row of the pattern, from a word of 64 hexadecimal digits.
  int32_t mode_ = 0;
  float amplitude_ = 0.0f;
  float offset_ = 0.0f;
  int32_t rowTable_[64] = {};
  double level(int32_t entry) const;
  float value_ = 0.0f;
};
