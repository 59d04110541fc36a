#pragma once
// Interface of every animation function: one float recomputed once a frame.

#include <cstdint>
#include <string>

class VLM_Fonction {
 public:
  virtual ~VLM_Fonction() = default;
  virtual int32_t init(const std::string& params);
  virtual float value() const;
  // Called once a frame, before any wiring line; time is the demo time in seconds.
  virtual void update(float time);
};
