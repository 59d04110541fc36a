#include "timing/MusicSource.h"

#include "script/shared_state.h"

void FixedMusicSource::refreshMusicPosition(double) {
  sharedState().music = position_;
  sharedState().presentEnabled = true;
}

void StreamClockMusicSource::refreshMusicPosition(double demoTime) {
  if (demoTime > kStreamPresentAfterSeconds) sharedState().presentEnabled = true;
  sharedState().music = streamPositionFromSeconds(demoTime, tempo_);
}
