#pragma once
// Everything the engine shares between objects: the one random generator,
// the music position of the current frame, and the class-level state that
// several box types share between their instances. It lives here, in one
// place, so that tests can put it back to its start-of-process values.

#include <cstdint>

#include "timing/music_position.h"

struct SharedState {
  // The engine's single random generator; 1 at process start, never reseeded.
  uint32_t randomState = 1;

  // Rewritten at the start of every frame by the music source.
  MusicPosition music;
  // Frames are presented only once this is set; never cleared.
  bool presentEnabled = false;

  // Class-level state of box types, one member per type that has some.
};

SharedState& sharedState();

// Back to the values of a newly started process.
void resetSharedState();

// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
int32_t nextRandom();
