#pragma once
// The music position published at the start of every frame, and the
// arithmetic that derives it from the player's raw position.

#include <cstdint>

struct MusicPosition {
  int32_t pattern = 0;
  int32_t row = 0;
  int32_t rowFraction = 0;  // 0..255, progress within the row in 1/256
};

// Module: low 16 bits order position, high 16 bits row * 256 + fraction.
MusicPosition modulePositionFromPacked(uint32_t packed);

// Stream: seconds played at `tempo` beats per minute, 8 rows per beat and
// 64 rows per pattern.
MusicPosition streamPositionFromSeconds(double seconds, double tempo);

// A stream's frames are presented once it has played more than this.
constexpr double kStreamPresentAfterSeconds = 0.1;
