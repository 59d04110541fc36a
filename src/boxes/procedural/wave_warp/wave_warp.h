#pragma once
// The sprite box's wave warp: every pixel of a width x height output taken
// from the 512 x 256 source (wrapping in both directions), displaced by
// -16..15 columns and rows that the wave table gives for the pixel's
// rotated coordinates (20.12 fixed point, stepping by the frame's row and
// column steps, all 32-bit wrap-around).
//
// Exactness: every tier forms the same wrapped coordinates and table
// indices. The AVX2 tier tabulates each axis's displacements for every
// value the frame reaches (only when no coordinate leaves the 32-bit
// range); a frame that does not allow that, or a warp in place, is drawn
// by the SSE2 tier, which reads the source in the plain loop's order.

#include <cstdint>

#include "simd/kernel_table.h"

// The wave's strength and phases and the rotated frame (20.12 fixed point)
// of one warp call.
struct WaveFrame {
  int32_t strength, phaseX, phaseY;
  int32_t rowU, rowV, rowStepU, rowStepV, columnStepU, columnStepV;
};

using WaveWarpEntry = void (*)(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                               const int8_t* wave, const WaveFrame& f);

// The entry point: the tier the level in effect allows. wave is the
// 256-entry wave table.
void waveWarpPixels(uint32_t* target, int32_t width, int32_t height, const uint32_t* source, const int8_t* wave,
                    const WaveFrame& f);

// One pixel at a time: the reference.
void waveWarpPixelsPlain(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                         const int8_t* wave, const WaveFrame& f);
namespace sse2 {
// Four columns' coordinates and table indices at a time.
void waveWarpPixelsSse2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                        const int8_t* wave, const WaveFrame& f);
}  // namespace sse2
namespace avx2 {
// Eight columns at a time from per-frame displacement tables.
void waveWarpPixelsAvx2(uint32_t* target, int32_t width, int32_t height, const uint32_t* source,
                        const int8_t* wave, const WaveFrame& f);
}  // namespace avx2

simd::KernelTable<WaveWarpEntry> waveWarpPixelsTiers();
