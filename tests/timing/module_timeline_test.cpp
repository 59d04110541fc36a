#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include "support/test_modules.h"
#include "timing/ModuleTimeline.h"
#include "timing/module_timing.h"
#include "timing/music_clock.h"

namespace {

// The start of the 16-frame block in which a row that begins at `frame` is
// first reported.
int64_t blockOf(int64_t frame) { return frame - frame % ModuleTimeline::kBlockFrames; }

}  // namespace

TEST(ModuleTimeline, RowsBeginAtTheBlockThatReportsThemAndFractionsFollowSpeedAndTempo) {
  ModuleTimeline timeline;
  MusicPosition position;
  EXPECT_FALSE(timeline.positionAtFrame(0, position));
  // Row 0 for 3 blocks at speed 6, tempo 125; then row 1 at speed 3 (the
  // speed changes with the row); then tempo 150 in the middle of row 1.
  for (int i = 0; i < 3; ++i) timeline.addBlock(16, 0, 0, 6, 125);
  for (int i = 0; i < 2; ++i) timeline.addBlock(16, 0, 1, 3, 125);
  timeline.addBlock(16, 0, 1, 3, 150);
  timeline.addBlock(16, 1, 0, 3, 150);
  struct Case {
    int64_t frame;
    int32_t pattern, row, fraction;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {47, 0, 0, moduleRowFraction(47, 6, 125, 44100)},
      {48, 0, 1, 0},  // the row's first block
      {79, 0, 1, moduleRowFraction(31, 3, 125, 44100)},
      {80, 0, 1, moduleRowFraction(32, 3, 150, 44100)},  // same row, new tempo: counted from the row's start
      {96, 1, 0, 0},
      {100000, 1, 0, 255},  // after the last block the last row holds, its fraction at most 255
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(timeline.positionAtFrame(c.frame, position));
    EXPECT_EQ(position.pattern, c.pattern) << c.frame;
    EXPECT_EQ(position.row, c.row) << c.frame;
    EXPECT_EQ(position.rowFraction, c.fraction) << c.frame;
  }
  EXPECT_EQ(timeline.frames(), 112);
  EXPECT_EQ(timeline.orderRunStart(60), 0);
  EXPECT_EQ(timeline.orderRunEnd(60), 96);
  EXPECT_EQ(timeline.orderRunStart(100), 96);
  EXPECT_EQ(timeline.orderRunEnd(100), 112);
}

TEST(ModuleTimeline, AGeneratedModuleFollowsItsSpeedAndTempoChanges) {
  ModuleTimeline timeline;
  ASSERT_TRUE(buildModuleTimeline(speedAndTempoChangingModule(), timeline));
  struct Case {
    const char* what;
    int32_t order, row;
    int64_t intoRow;  // frames after the row's own start
    int32_t speed, tempo;
  };
  const Case cases[] = {
      {"first row", 0, 0, 100, 6, 125},
      {"speed 6, halfway through a row", 0, 10, 2646, 6, 125},
      {"last row at speed 6", 0, 31, 5000, 6, 125},
      {"first row at speed 3", 0, 32, 10, 3, 125},
      {"speed 3, halfway", 0, 40, 1323, 3, 125},
      {"new tempo, first row", 1, 0, 1000, 3, 150},
      {"tempo 150, halfway", 1, 5, 1102, 3, 150},
      {"last row", 1, 63, 2000, 3, 150},
  };
  for (const Case& c : cases) {
    const int64_t start = speedAndTempoRowStart(c.order, c.row);
    const int64_t frame = start + c.intoRow;
    MusicPosition position;
    ASSERT_TRUE(timeline.positionAtSeconds((frame + 0.5) / 44100.0, position)) << c.what;
    EXPECT_EQ(position.pattern, c.order) << c.what;
    EXPECT_EQ(position.row, c.row) << c.what;
    EXPECT_EQ(position.rowFraction, moduleRowFraction(frame - blockOf(start), c.speed, c.tempo, 44100)) << c.what;
  }
  // The order runs: pattern 0 up to the first row of pattern 1.
  EXPECT_EQ(timeline.orderRunStart(200000), 0);
  EXPECT_EQ(timeline.orderRunEnd(200000), blockOf(speedAndTempoRowStart(1, 0)));
  EXPECT_EQ(timeline.orderRunStart(300000), blockOf(speedAndTempoRowStart(1, 0)));
}

TEST(ModuleTimeline, MonoRenderingTimesRowsLikeThePlayersStereoBlocks) {
  const std::vector<uint8_t> bytes = speedAndTempoChangingModule();
  ModuleTimeline mono;
  ASSERT_TRUE(buildModuleTimeline(bytes, mono));
  // The player's loop: stereo blocks of 16 frames, 1024 frames a callback.
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                              nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                              nullptr, nullptr);
  ASSERT_NE(module, nullptr);
  ModuleTimeline stereo;
  float block[32];
  while (stereo.frames() < mono.frames()) {
    openmpt_module_read_interleaved_float_stereo(module, 44100, 16, block);
    stereo.addBlock(16, openmpt_module_get_current_order(module), openmpt_module_get_current_row(module),
                    openmpt_module_get_current_speed(module), openmpt_module_get_current_tempo(module));
  }
  openmpt_module_destroy(module);
  for (int64_t frame = 0; frame < mono.frames() + 5000; frame += 97) {
    MusicPosition a, b;
    ASSERT_TRUE(mono.positionAtFrame(frame, a));
    ASSERT_TRUE(stereo.positionAtFrame(frame, b));
    ASSERT_EQ(a.pattern, b.pattern) << frame;
    ASSERT_EQ(a.row, b.row) << frame;
    ASSERT_EQ(a.rowFraction, b.rowFraction) << frame;
  }
}

TEST(ModuleTimeline, UnreadableModulesAreRefused) {
  ModuleTimeline timeline;
  EXPECT_FALSE(buildModuleTimeline({}, timeline));
  EXPECT_FALSE(buildModuleTimeline(std::vector<uint8_t>(100, 0x55), timeline));
  EXPECT_FALSE(buildModuleTimelineFromFile("/nonexistent/velmor.mod", timeline));
  EXPECT_TRUE(timeline.empty());
}
