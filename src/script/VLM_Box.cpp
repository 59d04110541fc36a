#include "script/VLM_Box.h"

void VLM_Box::process(VLM_Surface&, const FunctionArgs&, const InputArgs&) {}

void VLM_Box::advanceState(VLM_Surface& out, const FunctionArgs& functions, const InputArgs& inputs) {
  process(out, functions, inputs);
}

int32_t VLM_Box::init(const std::string&) { return 0; }
