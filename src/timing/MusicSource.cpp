/*
 * None of these sources changes its own data while reading: a reading comes from what the
 * constructor stored and, except for the fixed one, the demo time.
 */
#include "timing/MusicSource.h"

MusicReading FixedMusicSource::readPosition(double) { return MusicReading{position_, true}; }

MusicReading StreamClockMusicSource::readPosition(double demoTime) {
  return MusicReading{streamPositionFromSeconds(demoTime, tempo_), demoTime > kStreamPresentAfterSeconds};
}

MusicReading ModuleClockMusicSource::readPosition(double demoTime) {
  MusicPosition position;
  if (!timeline_.positionAtSeconds(demoTime, position)) return MusicReading{std::nullopt, true};
  return MusicReading{position, true};
}
