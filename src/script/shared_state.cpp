/*
 * Works on one file-local state object; reset, save and restore handle the class-level state in
 * the same call, so both halves stay in step.
 */
#include "script/shared_state.h"

#include "timing/MusicSource.h"

namespace {
SharedState state;
}

SharedState& sharedState() { return state; }

void refreshMusicPosition(MusicSource& source, double demoTime) {
  const MusicReading reading = source.readPosition(demoTime);
  if (reading.position) state.music = *reading.position;
  if (reading.present) state.presentEnabled = true;
}

void resetSharedState() {
  state = SharedState{};
  resetClassStates();
}

SharedStateSnapshot saveSharedState() { return SharedStateSnapshot{state, saveClassStates()}; }

void restoreSharedState(const SharedStateSnapshot& snapshot) {
  state = snapshot.shared;
  restoreClassStates(snapshot.classStates);
}

int32_t nextRandom() {
  // From state 1 this gives 2745024, whose bits 16 to 30 make the first draw 41.
  state.randomState = state.randomState * 214013u + 2531011u;
  return static_cast<int32_t>((state.randomState >> 16) & 0x7FFFu);
}
