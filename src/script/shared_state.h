#pragma once
// Everything the engine shares between objects: the one random generator,
// the music position of the current frame and whether frames are shown. It
// lives here, in one place, so that tests can put it back to its
// start-of-process values. Box types keep their class-level state in their
// own files (script/class_state.h); resetting and snapshots reach it too.

#include <cstdint>

#include "script/class_state.h"
#include "timing/music_position.h"

class MusicSource;

struct SharedState {
  // The engine's single random generator; 1 at process start, never reseeded.
  uint32_t randomState = 1;

  // Rewritten at the start of every frame by the music source.
  MusicPosition music;
  // Frames are presented only once this is set; never cleared.
  bool presentEnabled = false;
};

SharedState& sharedState();

// First thing in every frame: reads the frame's music position from `source`
// and publishes it (and, once the source says so, presentEnabled).
void refreshMusicPosition(MusicSource& source, double demoTime);

// Back to the values of a newly started process, class-level state included.
void resetSharedState();

// A copy of all of it, to put back after a trial run.
struct SharedStateSnapshot {
  SharedState shared;
  ClassStateCopies classStates;
};
SharedStateSnapshot saveSharedState();
void restoreSharedState(const SharedStateSnapshot& snapshot);

// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
int32_t nextRandom();
