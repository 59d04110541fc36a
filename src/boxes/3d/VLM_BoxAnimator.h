#pragma once

#include "boxes/procedural/VLM_BoxSprite.h"
#include "script/box_contract.h"

// An animated sprite from a film strip: input 0 holds the frames stacked
// vertically, each `frame height` rows high. Function 5 picks frame
// trunc(f5 * 15); everything else is the inner sprite box's behaviour, which
// sees only that frame in place of input 0.
// Parameter: the sprite's mode word, then the frame height (none: one frame
// of the strip's whole height).
class VLM_BoxAnimator : public ContractedBox<VLM_BoxAnimator> {
 public:
  static constexpr BoxContract kContract{.switches = {3, 4},
                                         .functions = {0, 1, 2, 5},
                                         .inputs = {0},
                                         .functionRoles = "x, y, zoom, intensity, switch, frame",
                                         .inputRoles = "film strip",
                                         .parameters = "MODE [FRAME_HEIGHT]",
                                         .modeWords = {"put", "add", "sub", "inc", "vague"}};
  static constexpr ReplayFacts kReplay{.keepsState = false, .stateFromPixels = false, .overwritesOutput = false};

  int32_t init(const std::string& params) override;
  void process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) override;

  // The frame the selector value picks, clamped to the whole frames the
  // strip holds; -1 when it holds none.
  static int32_t frameIndex(float selector, int32_t stripHeight, int32_t frameHeight);
  int32_t frameHeightFor(int32_t stripHeight) const { return hasFrameHeight_ ? frameHeight_ : stripHeight; }

 private:
  VLM_BoxSprite sprite_;
  int32_t frameHeight_ = 0;
  bool hasFrameHeight_ = false;
};
