#pragma once
// The wave warp kernel: every pixel of a width x height target read from
// the 512 x 256 source (wrapping both ways) at its own position displaced
// by the wave: per column q of row r, the rotated coordinates u and v
// (20.12 fixed point, stepped in 32-bit wrap-around) each pick a wave
// value, dx = wave[((u >> 12) * strength - phaseX) >> 16 & 255] >> 3 and
// dy likewise from v, and the pixel is source[(r + dy) & 255][(q + dx) & 511].
// Pixels are written in memory order; a target that overlaps the source
// reads the pixels already rewritten, as the plain loop does.
//
// Exactness: the SSE2 tier computes the same wave indices four columns at
// a time (the low 32 bits of each product, as the wrapped scalar
// multiply); the AVX2 tier tabulates the displacement for every u >> 12 and
// v >> 12 the frame reaches, and leaves frames it cannot tabulate, and
// targets that are their own source, to the SSE2 tier.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace wave_warp {

constexpr int32_t kWaveSourceWidth = 512;
constexpr int32_t kWaveSourceHeight = 256;

// The wave's strength and phases and the rotated frame (20.12 fixed point)
// of one warp call.
struct WaveFrame {
  int32_t strength, phaseX, phaseY;
  int32_t rowU, rowV, rowStepU, rowStepV, columnStepU, columnStepV;
};

// The frame of one call, from the box's intensity and angle (correctly
// rounded sines and cosines).
WaveFrame waveFrame(float intensity, float angle);

// wave: the 256 entries of the wave table; source: 512 x 256 pixels.
void waveWarp(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
              const WaveFrame& frame);

using WaveWarpEntry = void (*)(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                               const int8_t* wave, const WaveFrame& frame);

void waveWarpPlain(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
                   const WaveFrame& frame);
#if defined(VELMOR_X86)
namespace sse2 {
void waveWarpSse2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
                  const WaveFrame& frame);
}  // namespace sse2
namespace avx2 {
void waveWarpAvx2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
                  const WaveFrame& frame);
}  // namespace avx2
#endif

const simd::KernelTable<WaveWarpEntry>& waveWarpTable();

}  // namespace wave_warp
