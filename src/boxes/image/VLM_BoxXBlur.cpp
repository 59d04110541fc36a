#include "boxes/image/VLM_BoxXBlur.h"

#include "boxes/image/blur_loops/blur_loops.h"
#include "math/fixed_point.h"
#include "script/box_contract.h"

namespace {
constexpr int32_t kGridWidth = 512;
constexpr int32_t kGridHeight = 256;
}  // namespace

void VLM_BoxXBlur::horizontalBlurPass(VLM_Surface& out, float sharpness) {
  // 65535 stands for 1.0, so even x = 1 takes one step off every channel.
  // Sharpness is deliberately not clamped: outside 0..1 one weight turns
  // negative and the unsigned sum saturates to 255.
  const auto weightCurrent = static_cast<uint32_t>(truncateToInt32(sharpness * 65535.0f));
  const auto weightLeft = static_cast<uint32_t>(truncateToInt32((1.0f - sharpness) * 65535.0f));
  blur_loops::smearRows(out.pixels, kGridWidth, kGridHeight, weightLeft, weightCurrent);
}

void VLM_BoxXBlur::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  horizontalBlurPass(out, valueOf(functions, 0));
}
