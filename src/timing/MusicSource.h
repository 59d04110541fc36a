#pragma once
// Where the frame step gets its music position from: the real player of the
// application, or one of the headless sources below.

#include <optional>
#include <utility>

#include "timing/ModuleTimeline.h"
#include "timing/music_position.h"

// What a source reads at the start of a frame. Its caller publishes it (see
// refreshMusicPosition in script/shared_state.h).
struct MusicReading {
  // The frame's position; none when the source has none (no music, an empty
  // timeline), and then the last one stays.
  std::optional<MusicPosition> position;
  // Frames are presented from now on.
  bool present = false;
};

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  virtual void startMusic() {}
  // Called first thing in every frame. `demoTime` is the frame's demo time,
  // which only the headless sources use.
  [[nodiscard]] virtual MusicReading readPosition(double demoTime) = 0;
  virtual void stopMusic() {}
};

// Every frame sees the same position; frames are presented at once.
class FixedMusicSource : public MusicSource {
 public:
  explicit FixedMusicSource(MusicPosition position) : position_(position) {}
  MusicReading readPosition(double demoTime) override;

 private:
  MusicPosition position_;
};

// A stream that plays exactly along the demo clock: the stream arithmetic
// applied to the demo time at the given tempo.
class StreamClockMusicSource : public MusicSource {
 public:
  explicit StreamClockMusicSource(double tempo) : tempo_(tempo) {}
  MusicReading readPosition(double demoTime) override;

 private:
  double tempo_;
};

// A module that plays exactly along the demo clock: the position its
// timeline gives for the frames heard at the demo time. Frames are
// presented at once, as with a module in the player.
class ModuleClockMusicSource : public MusicSource {
 public:
  explicit ModuleClockMusicSource(ModuleTimeline timeline) : timeline_(std::move(timeline)) {}
  MusicReading readPosition(double demoTime) override;
  const ModuleTimeline& timeline() const { return timeline_; }

 private:
  ModuleTimeline timeline_;
};
