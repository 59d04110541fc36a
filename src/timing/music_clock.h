#pragma once
// How the audio back end's own counts become the player's raw positions:
// a module's order, row and progress within the row packed the way the
// position reader unpacks them, and a stream's decoded byte position and
// seconds.

#include <cstdint>

constexpr int32_t kOutputRate = 44100;

// Progress within a row in 1/256: `framesIntoRow` output frames since the
// row began, at `speed` ticks per row and `tempo` (a tick lasts 2.5 / tempo
// seconds). Clamped to 0..255 so a late row change never wraps to 0.
int32_t moduleRowFraction(int64_t framesIntoRow, int32_t speed, int32_t tempo, int32_t sampleRate);

// Low 16 bits the order position, high 16 bits row * 256 + fraction.
uint32_t packModulePosition(int32_t order, int32_t row, int32_t rowFraction);

// Bytes of the decoded stream (16-bit samples, the file's rate and channels)
// reached after `outputFrames` frames at the output rate.
int64_t streamBytesPlayed(int64_t outputFrames, int32_t fileRate, int32_t channels);

// Seconds of those bytes, as a single-precision number.
float streamBytesToSeconds(int64_t bytes, int32_t fileRate, int32_t channels);
