/*
 * Demo time is a base plus the seconds a restartable timer has run since.
 */
#include "author/AuthorClock.h"

double AuthorClock::now() {
  if (!started_) {
    timer_.start();
    started_ = true;
  }
  return paused_ ? base_ : base_ + timer_.elapsed();
}

void AuthorClock::pause() {
  if (paused_) return;
  // Taken before paused_ is set, because now() then returns base_ alone.
  base_ = now();
  paused_ = true;
}

void AuthorClock::resume() {
  if (!paused_) return;
  paused_ = false;
  timer_.start();
  started_ = true;
}

void AuthorClock::seek(double seconds) {
  base_ = seconds > 0.0 ? seconds : 0.0;
  timer_.start();
  started_ = true;
}
