/*
 * Declares a pattern-driven function whose value() only returns the stored value_, so reading it
 * never recomputes anything.
 */
#pragma once

#include "script/VLM_Fonction.h"

class VLM_FnctIntervale : public VLM_Fonction {
 public:
  int32_t init(const std::string& params) override;
  float value() const override { return value_; }
  void update(float time) override;

 private:
  // 1.0 while firstPattern <= pattern <= lastPattern.
  int32_t firstPattern_ = 0;
  int32_t lastPattern_ = 0;
  float value_ = 0.0f;
};
