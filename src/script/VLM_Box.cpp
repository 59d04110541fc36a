#include "script/VLM_Box.h"

void VLM_Box::process(VLM_Surface&, const FunctionArgs&, const InputArgs&) {}

int32_t VLM_Box::init(const std::string&) { return 0; }
