#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/box_contract.h"

// A swarm of glowing sprites in 3D, each particle pulled toward a looping
// curve of 200 attractor points and seen through a turning camera; nearer
// particles are drawn larger and brighter (input 0 added onto the output).
// Function 0: camera angle (radians). Function 1: pull strength. Function 2:
// speed. Function 3: switch. Parameter text: the particle count.
class VLM_BoxParticules3D : public ContractedBox<VLM_BoxParticules3D> {
 public:
  static constexpr BoxContract kContract{.switches = {3},
                                         .functions = {0, 1, 2},
                                         .inputs = {0},
                                         .output = {.needsPixels = true},
                                         .functionRoles = "camera angle, pull, speed, switch",
                                         .inputRoles = "sprite",
                                         .parameters = "COUNT"};
  // The random generator.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = false};

  static constexpr int32_t kAttractorCount = 200;

  // Builds the attractor curve, reads the count and places the particles
  // from the shared random generator, six numbers per particle.
  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;
  // Moves the particles as process does, without drawing them.
  void advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  int32_t count() const { return count_; }
  // Component c (0 x, 1 y, 2 z) of particle i's position or velocity, and of attractor j.
  float position(int32_t i, int c) const { return positions_[3 * i + c]; }
  float velocity(int32_t i, int c) const { return velocities_[3 * i + c]; }
  float attractor(int32_t j, int c) const { return attractors_[3 * j + c]; }
  void placeParticle(int32_t i, float x, float y, float z, float vx, float vy, float vz);

 private:
  void move(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs, bool draw);
  int32_t count_ = 0;
  std::vector<float> positions_;
  std::vector<float> velocities_;
  int32_t attractorCount_ = kAttractorCount;
  std::vector<float> attractors_;
  // The frame's pull on every particle (x, y, z), sized in init.
  std::vector<double> forces_;
};
