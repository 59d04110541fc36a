#pragma once

#include <cstdint>
#include <vector>

#include "script/box_contract.h"

// A magnifying ball: inside the disc of radius R around (cx, cy) each
// output pixel shows the input pixel whose offset from the centre is pulled
// inwards by a radial factor (about 0.43 at the centre, near 1 at the rim).
// Only the disc is written, and the centre pixel itself never is.
// Functions 0, 1, 2: cx, cy, R. Function 3: switch. Input 0: the picture.
class VLM_BouleDeforme : public ContractedBox<VLM_BouleDeforme> {
 public:
  static constexpr BoxContract kContract{.switches = {3},
                                         .functions = {0, 1, 2},
                                         .inputs = {0},
                                         .output = {.needsPixels = true},
                                         .functionRoles = "centre x, centre y, radius, switch",
                                         .inputRoles = "picture"};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  // Larger radii draw nothing: the factor table and the loops grow with R.
  static constexpr int32_t kMaxRadius = 65536;

  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // Draws the ball with centre (cx, cy) and radius R, reading `in` and
  // writing `out` (which may be the same surface). Pixels of the disc that
  // fall outside either surface are skipped.
  void drawBall(VLM_Surface& out, const VLM_Surface& in, int32_t cx, int32_t cy, int32_t radius);

  // The factor table for the radius of the last drawn ball (radius entries).
  const float* factors() const { return factors_.data(); }

 private:
  void buildFactors(int32_t radius);

  // Sized to the largest radius seen, so a frame allocates only when the
  // radius grows; rebuilt only when the radius changes.
  std::vector<float> factors_;
  int32_t tableRadius_ = 0;
};
