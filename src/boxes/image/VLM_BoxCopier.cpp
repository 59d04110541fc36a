#include "boxes/image/VLM_BoxCopier.h"

#include "script/box_contract.h"

void VLM_BoxCopier::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  out.copy(*inputs[0]);
}
