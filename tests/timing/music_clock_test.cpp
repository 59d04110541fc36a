#include <gtest/gtest.h>

#include "timing/music_clock.h"
#include "timing/music_position.h"

TEST(ModuleClock, RowFractionFromFramesIntoTheRow) {
  struct Case {
    int64_t frames;
    int32_t speed, tempo, fraction;
  };
  // Speed 6 at tempo 125: a tick is 882 frames, a row 5292.
  const Case cases[] = {
      {0, 6, 125, 0},        {2646, 6, 125, 128},  {882, 6, 125, 42},   // one tick of six: 42.67
      {5291, 6, 125, 255},   {5292, 6, 125, 255},  // the next row is late: hold at 255
      {20000, 6, 125, 255},  {-5, 6, 125, 0},      {1323, 3, 125, 128},  // speed 3: 2646 frames a row
      {2646, 6, 0, 0},       {2646, 0, 125, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(moduleRowFraction(c.frames, c.speed, c.tempo, kOutputRate), c.fraction) << c.frames;
  }
}

TEST(ModuleClock, PackedPositionUnpacksToOrderRowAndFraction) {
  struct Case {
    int32_t order, row, fraction;
    uint32_t packed;
    int32_t pattern, unpackedRow, unpackedFraction;
  };
  const Case cases[] = {
      {5, 0x2A, 0x80, 0x2A800005u, 5, 0x2A, 0x80},
      {0, 0, 0, 0u, 0, 0, 0},
      {65535, 255, 255, 0xFFFFFFFFu, 65535, 255, 255},
      {65536 + 3, 63, 1, 0x3F010003u, 3, 63, 1},  // order keeps its low 16 bits
      {1, 256 + 2, 0, 0x02000001u, 1, 2, 0},       // rows past 255 wrap in the 16-bit field
  };
  for (const Case& c : cases) {
    const uint32_t packed = packModulePosition(c.order, c.row, c.fraction);
    EXPECT_EQ(packed, c.packed) << c.order;
    const MusicPosition position = modulePositionFromPacked(packed);
    EXPECT_EQ(position.pattern, c.pattern);
    EXPECT_EQ(position.row, c.unpackedRow);
    EXPECT_EQ(position.rowFraction, c.unpackedFraction);
  }
}

TEST(StreamClock, DecodedBytesAndSecondsAtTheFilesFormat) {
  struct Case {
    int64_t outputFrames;
    int32_t rate, channels;
    int64_t bytes;
    float seconds;
  };
  const Case cases[] = {
      {44100, 44100, 2, 176400, 1.0f},
      {44100, 22050, 1, 44100, 1.0f},
      {4410, 48000, 2, 19200, 0.1f},
      {0, 44100, 2, 0, 0.0f},
      {-3, 44100, 2, 0, 0.0f},
  };
  for (const Case& c : cases) {
    const int64_t bytes = streamBytesPlayed(c.outputFrames, c.rate, c.channels);
    EXPECT_EQ(bytes, c.bytes) << c.outputFrames;
    EXPECT_FLOAT_EQ(streamBytesToSeconds(bytes, c.rate, c.channels), c.seconds);
  }
}

TEST(StreamClock, SecondsGiveThePositionAtTheTempo) {
  // BPM 120: 16 rows a second. 136.5 rows = 8.53125 s; 44100 Hz stereo.
  const int64_t frames = static_cast<int64_t>(8.53125 * 44100);
  const float seconds = streamBytesToSeconds(streamBytesPlayed(frames, 44100, 2), 44100, 2);
  const MusicPosition position = streamPositionFromSeconds(seconds, 120.0);
  EXPECT_EQ(position.pattern, 2);
  EXPECT_EQ(position.row, 8);
  EXPECT_EQ(position.rowFraction, 127);  // one frame short of the exact half row
  // Presenting starts once more than 0.1 s has played; the seconds are
  // single precision, and 0.1f is a little more than 0.1.
  EXPECT_FALSE(streamBytesToSeconds(streamBytesPlayed(4409, 44100, 2), 44100, 2) > kStreamPresentAfterSeconds);
  EXPECT_TRUE(streamBytesToSeconds(streamBytesPlayed(4410, 44100, 2), 44100, 2) > kStreamPresentAfterSeconds);
}
