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

void ModuleClockMusicSource::refreshMusicPosition(double demoTime) {
  sharedState().presentEnabled = true;
  timeline_.positionAtSeconds(demoTime, sharedState().music);
}
