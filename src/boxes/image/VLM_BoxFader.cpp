#include "boxes/image/VLM_BoxFader.h"

#include <algorithm>

#include "platform/messages.h"
#include "raster/fixed_point.h"
#include "script/TextReader.h"
#include "script/box_contract.h"

int32_t VLM_BoxFader::init(const std::string& params) {
  TextReader reader(params);
  const std::string_view word = reader.readWord(params.size());
  if (word == "sub") {
    mode_ = Mode::Subtract;
  } else if (word == "add") {
    mode_ = Mode::Add;
  } else if (word == "mul") {
    mode_ = Mode::Multiply;
  } else {
    showParameterError("VLM_BoxFader MODE non valide!!");
    return 1;
  }
  return 0;
}

int32_t VLM_BoxFader::levelFromValue(float value) {
  return std::clamp(truncateToInt32(value * 255.0f), 0, 255);
}

void VLM_BoxFader::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs&) {
  if (!switchesOn(functions, {1, 2}) || !hasFunctions(functions, {0})) return;
  const int32_t level = levelFromValue(valueOf(functions, 0));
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
