/*
 * Turns output frame counts into a packed module position, or into a stream's bytes and seconds,
 * working in integers until the seconds.
 */
#include "timing/music_clock.h"

int32_t moduleRowFraction(int64_t framesIntoRow, int32_t speed, int32_t tempo, int32_t sampleRate) {
  if (framesIntoRow <= 0 || speed <= 0 || tempo <= 0 || sampleRate <= 0) return 0;
  // fraction = frames * 256 / (speed * rate * 2.5 / tempo), kept in integers:
  // frames * 256 * tempo * 2 / (speed * rate * 5).
  const int64_t numerator = framesIntoRow * 512 * static_cast<int64_t>(tempo);
  // At speed 6, tempo 125 and 44100 Hz a row lasts 5292 frames, so 2646 frames give 128.
  const int64_t denominator = static_cast<int64_t>(speed) * sampleRate * 5;
  const int64_t fraction = numerator / denominator;
  return fraction > 255 ? 255 : static_cast<int32_t>(fraction);
}

uint32_t packModulePosition(int32_t order, int32_t row, int32_t rowFraction) {
  // The row wraps modulo 256. Order 3, row 12 and fraction 128 give 0x0C800003.
  const uint32_t high = (static_cast<uint32_t>(row) * 256u + static_cast<uint32_t>(rowFraction & 0xFF)) & 0xFFFFu;
  return (static_cast<uint32_t>(order) & 0xFFFFu) | (high << 16);
}

int64_t streamBytesPlayed(int64_t outputFrames, int32_t fileRate, int32_t channels) {
  if (outputFrames <= 0 || fileRate <= 0 || channels <= 0) return 0;
  // Rounding down to whole file frames first keeps the byte count on a frame boundary.
  const int64_t fileFrames = outputFrames * fileRate / kOutputRate;
  return fileFrames * channels * 2;
}

float streamBytesToSeconds(int64_t bytes, int32_t fileRate, int32_t channels) {
  if (fileRate <= 0 || channels <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(bytes) / (static_cast<double>(fileRate) * channels * 2));
}
