#pragma once
// Where the frame step gets its music position from: the real player of the
// application, or one of the headless sources below.

#include <utility>

#include "timing/ModuleTimeline.h"
#include "timing/music_position.h"

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  virtual void startMusic() {}
  // Called first thing in every frame. Writes the shared music position and
  // may set presentEnabled. `demoTime` is the frame's demo time, which only
  // the headless sources use.
  virtual void refreshMusicPosition(double demoTime) = 0;
  virtual void stopMusic() {}
};

// Every frame sees the same position; frames are presented at once.
class FixedMusicSource : public MusicSource {
 public:
  explicit FixedMusicSource(MusicPosition position) : position_(position) {}
  void refreshMusicPosition(double demoTime) override;

 private:
  MusicPosition position_;
};

// A stream that plays exactly along the demo clock: the stream arithmetic
// applied to the demo time at the given tempo.
class StreamClockMusicSource : public MusicSource {
 public:
  explicit StreamClockMusicSource(double tempo) : tempo_(tempo) {}
  void refreshMusicPosition(double demoTime) override;

 private:
  double tempo_;
};

// A module that plays exactly along the demo clock: the position its
// timeline gives for the frames heard at the demo time. Frames are
// presented at once, as with a module in the player.
class ModuleClockMusicSource : public MusicSource {
 public:
  explicit ModuleClockMusicSource(ModuleTimeline timeline) : timeline_(std::move(timeline)) {}
  void refreshMusicPosition(double demoTime) override;
  const ModuleTimeline& timeline() const { return timeline_; }

 private:
  ModuleTimeline timeline_;
};
