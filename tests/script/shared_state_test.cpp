#include "script/shared_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "timing/MusicSource.h"

namespace {

// Hands back the readings it was given, one a frame.
class ScriptedSource : public MusicSource {
 public:
  explicit ScriptedSource(std::vector<MusicReading> readings) : readings_(std::move(readings)) {}
  MusicReading readPosition(double) override { return readings_.at(next_++); }

 private:
  std::vector<MusicReading> readings_;
  size_t next_ = 0;
};

}  // namespace

// A frame without a position keeps the last one; once frames are presented
// they stay presented.
TEST(SharedState, EachFramePublishesWhatTheMusicSourceRead) {
  struct Frame {
    MusicReading reading;
    int32_t pattern, row;
    bool present;
  };
  const Frame frames[] = {
      {{MusicPosition{2, 5, 0}, false}, 2, 5, false},
      {{std::nullopt, false}, 2, 5, false},
      {{std::nullopt, true}, 2, 5, true},
      {{MusicPosition{3, 0, 0}, false}, 3, 0, true},
  };
  std::vector<MusicReading> readings;
  for (const Frame& f : frames) readings.push_back(f.reading);
  ScriptedSource source(readings);
  resetSharedState();
  for (size_t i = 0; i < std::size(frames); ++i) {
    refreshMusicPosition(source, static_cast<double>(i));
    EXPECT_EQ(sharedState().music.pattern, frames[i].pattern) << "frame " << i;
    EXPECT_EQ(sharedState().music.row, frames[i].row) << "frame " << i;
    EXPECT_EQ(sharedState().presentEnabled, frames[i].present) << "frame " << i;
  }
}
