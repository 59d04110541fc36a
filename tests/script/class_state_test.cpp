#include "script/class_state.h"

#include <gtest/gtest.h>

#include "boxes/procedural/VLM_BoxEclair.h"
#include "boxes/procedural/VLM_BoxFDTunnel.h"
#include "script/shared_state.h"

namespace {

struct Tally {
  int32_t count = 7;
  float weight = 0.5f;
};
ClassState<Tally> tally;

// Moves every piece of state away from its first value.
void disturbEverything() {
  tally.get() = Tally{40, 2.0f};
  VLM_BoxEclair::boltClock() = VLM_BoxEclair::BoltClock{3.0f, 0.25f};
  VLM_BoxFDTunnel::classGrid().u[5] = 1234;
  sharedState().randomState = 99u;
}

void expectFirstValues() {
  EXPECT_EQ(tally.get().count, 7);
  EXPECT_EQ(tally.get().weight, 0.5f);
  EXPECT_EQ(VLM_BoxEclair::boltClock().last, 0.0f);
  EXPECT_EQ(VLM_BoxEclair::boltClock().interval, 0.0f);
  EXPECT_EQ(VLM_BoxFDTunnel::classGrid().u[5], NodeGrid{}.u[5]);
  EXPECT_EQ(sharedState().randomState, 1u);
}

}  // namespace

// A box type's state declared in its own file is reset with the rest.
TEST(ClassState, ResetSharedStatePutsBackEveryTypesFirstValue) {
  disturbEverything();
  resetSharedState();
  expectFirstValues();
}

// Author mode and the checker try a script and then put the running one's
// state back: the class-level state must travel with the snapshot.
TEST(ClassState, ASnapshotCarriesClassLevelStateThroughAResetAndBack) {
  resetSharedState();
  disturbEverything();
  const SharedStateSnapshot running = saveSharedState();
  resetSharedState();
  expectFirstValues();
  tally.get().count = 8;

  restoreSharedState(running);
  EXPECT_EQ(tally.get().count, 40);
  EXPECT_EQ(tally.get().weight, 2.0f);
  EXPECT_EQ(VLM_BoxEclair::boltClock().last, 3.0f);
  EXPECT_EQ(VLM_BoxEclair::boltClock().interval, 0.25f);
  EXPECT_EQ(VLM_BoxFDTunnel::classGrid().u[5], 1234);
  EXPECT_EQ(sharedState().randomState, 99u);
  resetSharedState();
}
