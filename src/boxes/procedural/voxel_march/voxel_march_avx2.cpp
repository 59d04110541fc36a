// The AVX2 tier of voxel_march: eight rays at a time, one per lane, the
// eight voxels read with one gather.

#include <cstdint>

#include "boxes/procedural/voxel_march/voxel_march.h"
#include "boxes/procedural/voxel_march/voxel_march_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace voxel_march {
VELMOR_LEVEL_BEGIN(Avx2)

void marchRaysAvx2(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours) {
  const __m256i maskX = _mm256_set1_epi32(kVoxelMask);
  // Each mask already sits at its coordinate's place in the index: kVoxelMask << 6 keeps bits
  // 6..11, so the three fields cannot overlap when they are joined.
  const __m256i maskY = _mm256_set1_epi32(kVoxelMask << 6);
  const __m256i maskZ = _mm256_set1_epi32(kVoxelMask << 12);
  const __m256i redBlue = _mm256_set1_epi32(static_cast<int32_t>(kRedBlueMask));
  const int* base = reinterpret_cast<const int*>(volume);
  // A count that is a multiple of 16 leaves no partial group of eight, so no remainder loop is
  // needed and the loads stay within each axis's run of count values.
  for (int32_t r = 0; r < count; r += 8) {
    __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + r));
    __m256i py = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + count + r));
    __m256i pz = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + 2 * count + r));
    const __m256i stepX = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + 3 * count + r));
    const __m256i stepY = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + 4 * count + r));
    const __m256i stepZ = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rays + 5 * count + r));
    __m256i sumRedBlue = _mm256_setzero_si256();
    __m256i sumAll = _mm256_setzero_si256();
    for (int32_t i = 0; i < kMarchSteps; ++i) {
      // Whole parts to bits 0..5 (x), 6..11 (y) and 12..17 (z); the masked
      // bits are the same for a logical shift as for the arithmetic one.
      const __m256i x = _mm256_and_si256(_mm256_srli_epi32(px, 16), maskX);
      // Shifting by 10 instead of 16 drops the whole part straight onto bit 6: y = 5.5 is 0x58000,
      // which shifts to 352 and masks to 320 = 5 * 64.
      const __m256i y = _mm256_and_si256(_mm256_srli_epi32(py, 10), maskY);
      const __m256i z = _mm256_and_si256(_mm256_srli_epi32(pz, 4), maskZ);
      const __m256i index = _mm256_or_si256(_mm256_or_si256(x, y), z);
      const __m256i colour = _mm256_i32gather_epi32(base, index, 4);
      sumRedBlue = _mm256_add_epi32(sumRedBlue, _mm256_and_si256(colour, redBlue));
      // Whole words can wrap past 2^32 when their top byte is in use; the subtraction in
      // averageColour wraps the same way, so the green bits stay right.
      sumAll = _mm256_add_epi32(sumAll, colour);
      // Stepping after the read makes the start point the first of the samples.
      px = _mm256_add_epi32(px, stepX);
      py = _mm256_add_epi32(py, stepY);
      pz = _mm256_add_epi32(pz, stepZ);
    }
    alignas(32) uint32_t redBlueLanes[8], allLanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(redBlueLanes), sumRedBlue);
    _mm256_store_si256(reinterpret_cast<__m256i*>(allLanes), sumAll);
    for (int32_t lane = 0; lane < 8; ++lane) colours[r + lane] = averageColour(redBlueLanes[lane], allLanes[lane]);
  }
}

VELMOR_LEVEL_END(Avx2)
}  // namespace voxel_march

#endif
