/*
 * Fades the output in place: init picks the mode from the parameter word, and process applies that
 * mode with a level read afresh from function 0.
 */
#include "boxes/image/VLM_BoxFader.h"

#include <algorithm>

#include "base/messages.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

int32_t VLM_BoxFader::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(params.size());
  // The mode words stand in the order of Mode after None.
  constexpr Mode kModes[] = {Mode::Subtract, Mode::Add, Mode::Multiply};
  // The index pairs the two arrays: "add" matches modeWords[1] and selects kModes[1], Mode::Add.
  // Reordering just one would swap effects.
  for (int i = 0; i < 3; ++i) {
    if (word == kContract.modeWords[i]) {
      mode_ = kModes[i];
      return 0;
    }
  }
  showParameterError(kFaderModeInvalidMessage);
  return 1;
}

int32_t VLM_BoxFader::levelFromValue(float value) {
  return std::clamp(truncateToInt32(value * 255.0f), 0, 255);
}

void VLM_BoxFader::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  const int32_t level = levelFromValue(valueOf(functions, 0));
  // Levels that would change nothing are skipped: 0 when subtracting or adding, 255 when scaling.
  switch (mode_) {
    case Mode::Subtract:
      if (level != 0) out.subLevel(level);
      break;
    case Mode::Add:
      if (level != 0) out.addLevel(level);
      break;
    case Mode::Multiply:
      if (level != 255) out.fade(level);
      break;
    case Mode::None:
      break;
  }
}
