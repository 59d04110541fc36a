#include "boxes/image/VLM_BoxCopier.h"

#include "script/box_contract.h"

// A copy onto itself changes nothing; one from a smaller surface leaves the
// rest of the output as it was.
bool VLM_BoxCopier::overwritesOutput(const VLM_Surface& out, const FunctionArgs& functions,
                                     const InputArgs& inputs) const {
  return VLM_Box::overwritesOutput(out, functions, inputs) && inputs[0]->pixels != out.pixels &&
         inputs[0]->pixelCount() >= out.pixelCount();
}

void VLM_BoxCopier::process(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  if (!contractMet(kContract, out, functions, inputs)) return;
  out.copy(*inputs[0]);
}
