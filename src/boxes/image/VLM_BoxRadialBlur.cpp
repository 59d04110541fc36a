#include "boxes/image/VLM_BoxRadialBlur.h"

#include "raster/fixed_point.h"
#include "script/box_contract.h"

void VLM_BoxRadialBlur::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs&) {
  if (!switchesOn(functions, {2, 3}) || !hasFunctions(functions, {0, 1})) return;
  if (!out.hasSize(512, 256)) return;
  // Out-of-range centres are clamped by the blur itself.
  out.radialBlur(truncateToInt32(valueOf(functions, 0)), truncateToInt32(valueOf(functions, 1)));
}
