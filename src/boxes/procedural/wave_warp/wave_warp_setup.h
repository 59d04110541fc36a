#pragma once
// The per-pixel arithmetic of the wave warp, shared by the plain loop and
// the columns the vector tiers leave; compiled for no particular level.

#include <cstdint>

#include "boxes/procedural/wave_warp/wave_warp.h"
#include "math/fixed_point.h"

namespace wave_warp {

// One displacement, -16..15: the wave sampled at the phase-shifted
// coordinate, all 32-bit wrap-around.
inline int32_t waveDisplacement(const int8_t* wave, int32_t coordinate, int32_t strength, int32_t phase) {
  const int32_t index = arithmeticShiftRight(wrapSub(wrapMul(arithmeticShiftRight(coordinate, 12), strength), phase), 16);
  return arithmeticShiftRight(wave[index & 255], 3);
}

inline uint32_t wavePixel(const uint32_t* source, const int8_t* wave, const WaveFrame& f, int32_t r, int32_t q,
                          int32_t u, int32_t v) {
  const int32_t dy = waveDisplacement(wave, v, f.strength, f.phaseY);
  const int32_t dx = waveDisplacement(wave, u, f.strength, f.phaseX);
  return source[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth + ((q + dx) & (kWaveSourceWidth - 1))];
}

}  // namespace wave_warp
