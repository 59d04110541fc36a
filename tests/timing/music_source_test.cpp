/*
 * Reads one position from each kind of headless music source at a chosen demo time, and compares
 * it with the expected position and present flag. The shared state is reset before each reading
 * and examined after it, so a source that wrote its position there would be noticed.
 */
#include "timing/MusicSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "script/shared_state.h"

namespace {

// Row 0 of order 0 covers frames 0 to 47 and order 1 starts at frame 48. The timeline ends at
// frame 64, so a demo time of 1 s is far past it and the last row's fraction holds at 255.
ModuleTimeline twoRows() {
  ModuleTimeline timeline;
  for (int i = 0; i < 3; ++i) timeline.addBlock(16, 0, 0, 6, 125);
  timeline.addBlock(16, 1, 0, 3, 150);
  return timeline;
}

}  // namespace

// The headless sources hand the frame's position back and leave the shared
// state to their caller.
TEST(MusicSource, HeadlessSourcesReadThePositionWithoutPublishingIt) {
  struct Case {
    const char* name;
    std::shared_ptr<MusicSource> source;
    double demoTime;
    std::optional<MusicPosition> position;
    bool present;
  };
  // BPM 120 plays 16 rows a second.
  const Case cases[] = {
      {"fixed", std::make_shared<FixedMusicSource>(MusicPosition{4, 10, 3}), 7.0, MusicPosition{4, 10, 3}, true},
      {"stream before it is presented", std::make_shared<StreamClockMusicSource>(120.0), 0.05,
       MusicPosition{0, 0, 204}, false},
      {"stream", std::make_shared<StreamClockMusicSource>(120.0), 32.5 / 16.0, MusicPosition{0, 32, 128}, true},
      {"module at its start", std::make_shared<ModuleClockMusicSource>(twoRows()), 0.0, MusicPosition{0, 0, 0}, true},
      {"module after its last row", std::make_shared<ModuleClockMusicSource>(twoRows()), 1.0,
       MusicPosition{1, 0, 255}, true},
      {"module without a timeline", std::make_shared<ModuleClockMusicSource>(ModuleTimeline{}), 1.0, std::nullopt,
       true},
  };
  for (const Case& c : cases) {
    resetSharedState();
    // At 0.05 s the stream has played 0.8 rows: 0.8 * 256 = 204.8, cut to 204.
    const MusicReading reading = c.source->readPosition(c.demoTime);
    ASSERT_EQ(reading.position.has_value(), c.position.has_value()) << c.name;
    // A module source with an empty timeline has no position to compare, yet still reports that
    // the frame may be presented.
    if (c.position) {
      EXPECT_EQ(reading.position->pattern, c.position->pattern) << c.name;
      EXPECT_EQ(reading.position->row, c.position->row) << c.name;
      EXPECT_EQ(reading.position->rowFraction, c.position->rowFraction) << c.name;
    }
    EXPECT_EQ(reading.present, c.present) << c.name;
    EXPECT_EQ(sharedState().music.pattern, 0) << c.name;
    EXPECT_EQ(sharedState().music.row, 0) << c.name;
    EXPECT_FALSE(sharedState().presentEnabled) << c.name;
  }
}
