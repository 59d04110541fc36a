#include "boxes/3d/VLM_BoxAnimator.h"

#include <algorithm>
#include <string>

#include "base/messages.h"
#include "base/number_fields.h"
#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

namespace {
constexpr size_t kMaxModeWord = 31;
constexpr int kFrameSelectorSlot = 5;
}  // namespace

int32_t VLM_BoxAnimator::init(const std::string& params) {
  TextReader reader(params);
  const std::string mode(reader.readWord(kMaxModeWord));
  int32_t frameHeight = 0;
  if (NumberFields(params, reader.position()).read(frameHeight)) {
    frameHeight_ = frameHeight;
    hasFrameHeight_ = true;
    if (frameHeight <= 0) {
      reportProblem(Severity::Error, formatMessage("a frame height of %d: no frame has a row, the box draws nothing",
                                                   frameHeight));
    }
  }
  return sprite_.init(mode);
}

int32_t VLM_BoxAnimator::frameIndex(float selector, int32_t stripHeight, int32_t frameHeight) {
  // Only whole frames inside the strip are ever shown: a selector past the
  // last one (or below the first) shows the nearest whole frame.
  if (frameHeight <= 0 || stripHeight / frameHeight <= 0) return -1;
  const int32_t wholeFrames = stripHeight / frameHeight;
  return std::clamp(truncateToInt32(static_cast<double>(selector) * 15.0), 0, wholeFrames - 1);
}

void VLM_BoxAnimator::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const VLM_Surface& strip = *inputs[0];
  const int32_t frameHeight = frameHeightFor(strip.height);
  const int32_t frame = frameIndex(valueOf(functions, kFrameSelectorSlot), strip.height, frameHeight);
  if (frame < 0) return;
  // The view shares the strip's pixels and lives only for this call; the
  // strip itself is never touched.
  VLM_Surface view;
  view.setView(strip, frame * frameHeight, frameHeight);
  InputArgs withFrame = inputs;
  withFrame[0] = &view;
  sprite_.process(out, functions, withFrame);
}
