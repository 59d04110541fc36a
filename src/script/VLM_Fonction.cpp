/*
 * Gives animation functions neutral defaults: constant 0.0 and nothing to update.
 */
#include "script/VLM_Fonction.h"

int32_t VLM_Fonction::init(const std::string&) { return 0; }

float VLM_Fonction::value() const { return 0.0f; }

void VLM_Fonction::update(float) {}
