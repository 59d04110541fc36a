/*
 * Keeps one process-wide list of class-level values, so that all of them can be reset, saved or
 * restored together.
 */
#include "script/class_state.h"

namespace {
// Built on first use: slots register from other files' static initialisers.
std::vector<ClassStateSlot*>& registeredSlots() {
  static std::vector<ClassStateSlot*> slots;
  return slots;
}
}  // namespace

ClassStateSlot::ClassStateSlot() { registeredSlots().push_back(this); }

void resetClassStates() {
  for (ClassStateSlot* slot : registeredSlots()) slot->reset();
}

ClassStateCopies saveClassStates() {
  ClassStateCopies copies;
  for (const ClassStateSlot* slot : registeredSlots()) copies.push_back(slot->save());
  return copies;
}

void restoreClassStates(const ClassStateCopies& copies) {
  const std::vector<ClassStateSlot*>& slots = registeredSlots();
  // Copies are matched to slots by position; if there are fewer copies than slots, the remaining
  // slots keep their values.
  for (size_t i = 0; i < slots.size() && i < copies.size(); ++i) slots[i]->restore(copies[i].get());
}
