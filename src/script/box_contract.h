#pragma once
// The opening every box's process uses to state its contract: which function
// slots are switches, which functions and inputs it needs. A missing entry
// (the wiring line named fewer) or a switch not above 0.0 means the box does
// nothing in that call.

#include <initializer_list>

#include "script/VLM_Box.h"
#include "script/VLM_Fonction.h"
#include "raster/VLM_Surface.h"

// True when every listed function slot is present and its value is > 0.0
// (a NaN switch is off).
inline bool switchesOn(const FunctionArgs& functions, std::initializer_list<int> slots) {
  for (const int slot : slots) {
    if (functions[slot] == nullptr || !(functions[slot]->value() > 0.0f)) return false;
  }
  return true;
}

// True when every listed function slot is present.
inline bool hasFunctions(const FunctionArgs& functions, std::initializer_list<int> slots) {
  for (const int slot : slots) {
    if (functions[slot] == nullptr) return false;
  }
  return true;
}

// True when every listed input slot is present and has pixels.
inline bool hasInputs(const InputArgs& inputs, std::initializer_list<int> slots) {
  for (const int slot : slots) {
    if (inputs[slot] == nullptr || inputs[slot]->pixels == nullptr) return false;
  }
  return true;
}

// Value of a function slot that is known to be present.
inline float valueOf(const FunctionArgs& functions, int slot) { return functions[slot]->value(); }
