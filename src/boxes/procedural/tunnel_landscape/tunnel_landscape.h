#pragma once
// The voxel tunnel's landscape in the work image (column * 256 + row):
// rows 0 .. kClearedRows - 1 of every column cleared, then landscape rows
// kFirstRow .. kLastRow each lift every column to the row's sampled height,
// filling the span between its previous height and the new one with the
// sample's lit texel. rowOffset[i] is landscape row i's map offset.
//
// Exactness: each column sees its samples in increasing row order in every
// tier, so every span lands as in the plain pass; the vector tiers compute
// the heights in 16-bit lanes, where (height * i) >> 9 cannot overflow for
// i <= 255, and light the texels with saturating byte arithmetic, which is
// the plain per-channel clamp.

#include <cstdint>

#include "simd/kernel_table.h"
#include "simd/level_code.h"

namespace tunnel_landscape {

// The height map and texture are kMapSize x kMapSize; the work image is
// kWidth columns of kHeight rows.
constexpr int32_t kMapSize = 512;
constexpr int32_t kWidth = 512;
constexpr int32_t kHeight = 256;
constexpr int32_t kFirstRow = 45;  // landscape rows drawn: 45..219
constexpr int32_t kLastRow = 219;
constexpr int32_t kClearedRows = 50;

using DrawTunnelLandscapeEntry = void (*)(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                                          const int32_t* rowOffset);

// The entry point: the tier the level in effect allows.
void drawTunnelLandscape(uint32_t* work, const uint8_t* height, const uint32_t* texture, const int32_t* rowOffset);

// Landscape row after landscape row: the reference.
void drawTunnelLandscapePlain(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                              const int32_t* rowOffset);
#if defined(VELMOR_X86)
namespace sse2 {
// Bands of 16 columns, four samples at a time.
void drawTunnelLandscapeSse2(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                             const int32_t* rowOffset);
}  // namespace sse2
namespace avx2 {
// The SSE2 bands, each span's first eight rows in one masked store.
void drawTunnelLandscapeAvx2(uint32_t* work, const uint8_t* height, const uint32_t* texture,
                             const int32_t* rowOffset);
}  // namespace avx2
#endif

const simd::KernelTable<DrawTunnelLandscapeEntry>& drawTunnelLandscapeTable();

}  // namespace tunnel_landscape
