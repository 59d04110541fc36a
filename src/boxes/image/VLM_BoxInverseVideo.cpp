/*
 * Inverts the output in place, but only when the contract check passes.
 */
#include "boxes/image/VLM_BoxInverseVideo.h"

#include "script/box_contract.h"

void VLM_BoxInverseVideo::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  out.invert();
}
