#pragma once

#include "script/VLM_Box.h"

// Accepted in a script; reads nothing and draws nothing.
class VLM_BoxZoomer : public VLM_Box {};
