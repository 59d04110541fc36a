/*
 * Checks the two ways to a music position: from seconds at a tempo, and from a packed module word.
 */
#include <gtest/gtest.h>

#include "timing/music_position.h"

TEST(StreamPosition, RowsFromSecondsAtTheTempo) {
  struct Case {
    double seconds, tempo;
    int pattern, row, fraction;
  };
  // BPM 120 plays 16 rows a second.
  const Case cases[] = {
      {32.5 / 16.0, 120.0, 0, 32, 128},
      {136.5 / 16.0, 120.0, 2, 8, 128},
      {0.0, 140.0, 0, 0, 0},
      {64.0 / (140.0 / 60.0 * 8.0) + 1e-9, 140.0, 1, 0, 0},
  };
  // A pattern has 64 rows, so 136.5 rows give pattern 2, row 8, fraction 128.
  for (const Case& c : cases) {
    const MusicPosition p = streamPositionFromSeconds(c.seconds, c.tempo);
    EXPECT_EQ(p.pattern, c.pattern) << c.seconds;
    EXPECT_EQ(p.row, c.row) << c.seconds;
    EXPECT_EQ(p.rowFraction, c.fraction) << c.seconds;
  }
}

TEST(ModulePosition, UnpacksOrderRowAndFraction) {
  // The row is in the top byte, the fraction below it, the order in the low 16 bits.
  const MusicPosition p = modulePositionFromPacked(0x2A800005u);
  EXPECT_EQ(p.pattern, 5);
  EXPECT_EQ(p.row, 0x2A);
  EXPECT_EQ(p.rowFraction, 0x80);
}
