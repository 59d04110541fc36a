#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/box_contract.h"

// A flat swarm of glowing sprites that push each other away and drift at a
// constant speed, wrapping around the output's edges. Each particle is the
// sprite (input 0) added onto the output, its size pulsing with its own phase.
// Function 0: pulsation phase (radians). Function 1: size amplitude.
// Functions 2 and 3: switches. Parameter text: the particle count.
class VLM_BoxParticules : public ContractedBox<VLM_BoxParticules> {
 public:
  static constexpr BoxContract kContract{.switches = {2, 3},
                                         .functions = {0, 1},
                                         .inputs = {0},
                                         .output = {.needsPixels = true},
                                         .functionRoles = "phase, size amplitude, switch, switch",
                                         .inputRoles = "sprite",
                                         .parameters = "COUNT"};
  // The random generator.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = false};

  // Reads the count and places the particles from the shared random
  // generator, four numbers per particle.
  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  // Moves the particles as process does, without drawing them.
  void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  int32_t count() const { return count_; }
  float x(int32_t i) const { return x_[i]; }
  float y(int32_t i) const { return y_[i]; }
  float vx(int32_t i) const { return vx_[i]; }
  float vy(int32_t i) const { return vy_[i]; }
  void placeParticle(int32_t i, float x, float y, float vx, float vy);

  // A coordinate that has left 0..extent - 1 by more than the sprite's half
  // size `half` re-enters from the opposite side, just outside it.
  static float wrapCoordinate(float value, int32_t half, int32_t extent);

 private:
  void move(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs, bool draw);
  int32_t count_ = 0;
  std::vector<float> x_, y_, vx_, vy_;
};
