/*
 * Hands the blur a whole-number centre taken from two script values; init runs the blur's
 * preparation beforehand.
 */
#include "boxes/image/VLM_BoxRadialBlur.h"

#include "math/fixed_point.h"
#include "raster/VLM_Surface.h"
#include "script/box_contract.h"

int32_t VLM_BoxRadialBlur::init(const std::string&) {
  VLM_Surface::prepareRadialBlur();
  return 0;
}

void VLM_BoxRadialBlur::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  // An unmet contract leaves the output as it was.
  if (!contractMet(kContract, out, functions, inputs)) return;
  // Out-of-range centres are clamped by the blur itself.
  out.radialBlur(truncateToInt32(valueOf(functions, 0)), truncateToInt32(valueOf(functions, 1)));
}
