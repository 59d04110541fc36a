#include "boxes/procedural/VLM_BoxEclair.h"

#include <cmath>

#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "raster/pixel.h"
#include "script/box_contract.h"
#include "script/class_state.h"
#include "script/shared_state.h"

namespace {

constexpr int32_t kMinWidth = 512;
constexpr int32_t kMinHeight = 256;
constexpr int32_t kMaxDepth = 5;
constexpr int32_t kMaxSteps = 500;
constexpr int32_t kStepBudget = 300;
constexpr int32_t kBranchCost = 50;
constexpr int32_t kFlashLevel = 50;
// 1/32767 in single precision: maps a random number to 0..1.
constexpr float kUnit = 1.0f / 32767.0f;

// Grey from the pixel's own blue channel plus `lift`: a red pixel becomes
// a dim grey, not a brighter red.
void lightPixel(uint32_t& pixel, uint32_t lift) {
  uint32_t grey = blueOf(pixel) + lift;
  if (grey > 255) grey = 255;
  pixel = makePixel(grey, grey, grey);
}

// Shared by every lightning box.
ClassState<VLM_BoxEclair::BoltClock> boltClockOfType;

}  // namespace

VLM_BoxEclair::BoltClock& VLM_BoxEclair::boltClock() { return boltClockOfType.get(); }

void VLM_BoxEclair::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;

  BoltClock& shared = boltClock();
  const float phase = valueOf(functions, 0);
  if (phase - shared.last < shared.interval) return;
  shared.interval = static_cast<float>(nextRandom() * 0.5 * 3.051850947599719e-5);
  shared.last = phase;

  out.addLevel(kFlashLevel);
  const int32_t startColumn = nextRandom() * 512 / 32767;
  drawBolt(out, 0, static_cast<float>(startColumn), 1.0f, 0);
}

void VLM_BoxEclair::drawBolt(VLM_Surface& out, int32_t depth, float x, float y, int32_t count) {
  if (depth == kMaxDepth) return;
  count += kBranchCost;
  float dx = 0.0f;
  float dy = 1.0f;
  for (int32_t step = 0; step < kMaxSteps; ++step) {
    // Sideways change -0.5..+0.5, downward change -0.4..+0.6: the walk
    // drifts down. The x number is drawn first.
    dx = static_cast<float>(dx + (nextRandom() - 16383) * static_cast<double>(kUnit));
    const double dyChanged = dy + (nextRandom() - 13106.8) * static_cast<double>(kUnit);
    const double length = std::sqrt(dyChanged * dyChanged + static_cast<double>(dx) * dx);
    dx = static_cast<float>(dx / length);
    dy = static_cast<float>(dyChanged / length);
    x = static_cast<float>(static_cast<double>(x) + dx);
    y = static_cast<float>(static_cast<double>(y) + dy);
    const int32_t xi = truncateToInt32(x);
    const int32_t yi = truncateToInt32(y);
    // One pixel of margin on every side for the four neighbours.
    if (xi < 1 || xi >= kMinWidth - 1 || yi < 1 || yi >= kMinHeight - 1) return;

    lightPixel(out.at(xi, yi), 100);
    lightPixel(out.at(xi + 1, yi), 30);
    lightPixel(out.at(xi - 1, yi), 30);
    lightPixel(out.at(xi, yi - 1), 30);
    lightPixel(out.at(xi, yi + 1), 30);

    ++count;
    if (count > kStepBudget) return;
    // About 1.4 % of the steps start a fork from the current point.
    if (nextRandom() * 70 / 32767 == 0) drawBolt(out, depth + 1, x, y, count);
  }
}
