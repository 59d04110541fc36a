/*
 * Splits a packed module word, or a stream's elapsed time, into pattern, row and fraction.
 */
#include "timing/music_position.h"

#include "math/fixed_point.h"

MusicPosition modulePositionFromPacked(uint32_t packed) {
  MusicPosition position;
  position.pattern = static_cast<int32_t>(packed & 0xFFFFu);
  position.row = static_cast<int32_t>(packed >> 24);
  position.rowFraction = static_cast<int32_t>((packed >> 16) & 0xFFu);
  return position;
}

MusicPosition streamPositionFromSeconds(double seconds, double tempo) {
  // Rows played: 8 rows per beat. 0.016666666666666666 is 1/60 as written.
  const double rows = seconds * (tempo * 0.016666666666666666) * 8.0;
  MusicPosition position;
  position.pattern = truncateToInt32(rows * 0.015625);
  position.row = truncateToInt32(rows - static_cast<double>(position.pattern) * 64) & 63;
  // The rows of earlier patterns are still in the difference, but they add multiples of 64 * 256,
  // which the mask drops: 156.5 rows give pattern 2, row 28, fraction 128.
  position.rowFraction = truncateToInt32((rows - position.row) * 256) & 255;
  return position;
}
