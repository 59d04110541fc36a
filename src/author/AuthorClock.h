#pragma once
// The demo clock of the author mode: the time a frame draws, which pauses
// and jumps where the author says. Running, it advances at wall-clock rate
// from the last seek or resume, as the engine's clock does from the music's
// start.

#include "timing/HiResTimer.h"

class AuthorClock {
 public:
  double now();
  bool paused() const { return paused_; }
  void pause();
  void resume();
  // Goes on from `seconds` (0 at the least), paused or not as before.
  void seek(double seconds);

 private:
  HiResTimer timer_;
  double base_ = 0.0;
  bool paused_ = false;
  bool started_ = false;
};
