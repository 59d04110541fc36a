#pragma once
// The voxel volume's rays: each ray marches 64 equal steps through the
// 64 x 64 x 64 volume (which repeats in every direction) and averages the
// colours of the 64 voxels it passes.
//   volume     [(z * 64 + y) * 64 + x], 0x00RRGGBB words;
//   rays       [axis * count + ray] the start, [(3 + axis) * count + ray]
//              the step, in 16.16 voxel units (axis 0 x, 1 y, 2 z), for
//              `count` rays, a multiple of 16;
//   colours    (out) [ray], the average, each channel its 64 samples' sum
//              shifted right by 6.
// The march works in 32-bit wrap-around arithmetic; the voxel of a point is
// its coordinates' whole parts (arithmetic shift by 16) masked to 0..63.
//
// Tiers: Plain (voxel_march_plain.cpp, one ray after the other), Avx2 and
// Avx512 (eight and sixteen rays side by side, one in each lane, the
// voxels read by a gather). The sums are of integers that cannot overflow
// (64 samples of 8-bit channels), so any tier that reads the same 64 voxels
// per ray gives the same colour.

#include <cstdint>

#include "simd/kernel_table.h"

namespace voxel_march {

constexpr int32_t kRaysPerBatch = 16;

void marchRays(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours);

using MarchRaysEntry = void (*)(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours);
void marchRaysPlain(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours);
namespace avx2 {
void marchRaysAvx2(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours);
}
namespace avx512 {
void marchRaysAvx512(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours);
}
const simd::KernelTable<MarchRaysEntry>& marchRaysTable();

}  // namespace voxel_march
