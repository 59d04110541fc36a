#pragma once
// The arithmetic of one warped pixel, shared by every tier of the wave
// warp and compiled for no particular level.

#include <cstdint>

#include "boxes/procedural/wave_warp/wave_warp.h"
#include "raster/fixed_point.h"

namespace wave_warp {

constexpr int32_t kWaveSourceWidth = 512;
constexpr int32_t kWaveSourceHeight = 256;

// One displacement, -16..15: the wave sampled at the phase-shifted
// coordinate, all 32-bit wrap-around.
inline int32_t waveDisplacement(const int8_t* wave, int32_t coordinate, int32_t strength, int32_t phase) {
  const int32_t index = arithmeticShiftRight(wrapSub(wrapMul(arithmeticShiftRight(coordinate, 12), strength), phase), 16);
  return arithmeticShiftRight(wave[index & 255], 3);
}

// Pixel (q, r) of the output, at rotated coordinates (u, v).
inline uint32_t wavePixel(const uint32_t* source, const int8_t* wave, const WaveFrame& f, int32_t r, int32_t q,
                          int32_t u, int32_t v) {
  const int32_t dy = waveDisplacement(wave, v, f.strength, f.phaseY);
  const int32_t dx = waveDisplacement(wave, u, f.strength, f.phaseX);
  return source[((r + dy) & (kWaveSourceHeight - 1)) * kWaveSourceWidth + ((q + dx) & (kWaveSourceWidth - 1))];
}

}  // namespace wave_warp
