/*
 * Clears the output surface once the contract check passes; otherwise leaves it untouched.
 */
#include "boxes/image/VLM_BoxClearSurface.h"

#include "script/box_contract.h"

void VLM_BoxClearSurface::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  out.clear();
}
