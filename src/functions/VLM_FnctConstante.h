#pragma once

#include "script/VLM_Fonction.h"

// Always 0.0, whatever its declaration says.
class VLM_FnctConstante : public VLM_Fonction {};
