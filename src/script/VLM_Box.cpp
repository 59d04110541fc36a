/*
 * Supplies the defaults a box type inherits when it overrides nothing: drawing does nothing, any
 * parameter text is accepted, and replaying state runs process itself.
 */
#include "script/VLM_Box.h"

#include "script/box_contract.h"

void VLM_Box::process(VLM_Surface&, const FunctionArgs&, const InputArgs&) {}

void VLM_Box::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  process(out, functions, inputs);
}

int32_t VLM_Box::init(const std::string&) { return 0; }

bool VLM_Box::switchedOn(const FunctionArgs& functions) const {
  const BoxContract* terms = contract();
  // Without a contract no switch is known, so the call counts as on.
  return terms == nullptr || switchesOn(functions, terms->switches);
}

bool VLM_Box::overwritesOutput(const VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) const {
  const BoxContract* terms = contract();
  const ReplayFacts* facts = replayFacts();
  // Both pointers are tested before contractMet dereferences terms.
  return terms != nullptr && facts != nullptr && facts->overwritesOutput && out.pixels != nullptr &&
         contractMet(*terms, out, functions, inputs);
}
