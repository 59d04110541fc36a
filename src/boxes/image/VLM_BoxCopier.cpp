#include "boxes/image/VLM_BoxCopier.h"

#include "script/box_contract.h"

void VLM_BoxCopier::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!switchesOn(functions, {0, 1}) || !hasInputs(inputs, {0})) return;
  out.copy(*inputs[0]);
}
