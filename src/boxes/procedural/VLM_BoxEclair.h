#pragma once

#include <cstdint>

#include "script/box_contract.h"

// Lightning: at random phase intervals of up to 0.5 it flashes the whole
// output and draws a grey, forking random walk down from the top row.
// Function 0: phase; functions 1 and 2: switches. Output at least 512 x 256.
// The last bolt's phase and the interval are shared by all instances.
class VLM_BoxEclair : public ContractedBox<VLM_BoxEclair> {
 public:
  // The walk stays within columns 1..510 and rows 1..254 of a 512 x 256
  // frame; a smaller output would be written outside.
  static constexpr BoxContract kContract{.switches = {1, 2},
                                         .functions = {0},
                                         .output = {.minWidth = 512, .minHeight = 256, .needsPixels = true},
                                         .functionRoles = "phase, switch, switch"};
  // The bolts' clock and the random generator.
  static constexpr ReplayFacts kReplay{.keepsState = true, .stateFromPixels = false, .overwritesOutput = false};

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // One branch of a bolt starting at (x, y), forking recursively; `count`
  // is the number of steps drawn before this branch (a budget of 300 per
  // bolt). `out` must be at least 512 x 256.
  static void drawBolt(VLM_Surface& out, int32_t depth, float x, float y, int32_t count);

  // Phase of the last bolt and the phase that must pass before the next one.
  struct BoltClock {
    float last = 0.0f;
    float interval = 0.0f;
  };
  static BoltClock& boltClock();
};
