// The AVX-512 tier of voxel_march: sixteen rays at a time, one per lane.
// The three masked whole parts are put together into the voxel index with
// two bit selects, and the sixteen voxels read with one gather.

#include <cstdint>

#include "boxes/procedural/voxel_march/voxel_march.h"
#include "boxes/procedural/voxel_march/voxel_march_setup.h"
#include "simd/level_code.h"

#if defined(VELMOR_X86)

namespace voxel_march {
VELMOR_LEVEL_BEGIN(Avx512)

namespace {

// a where the bits of `mask` are set, b elsewhere.
inline __m512i select(__m512i mask, __m512i a, __m512i b) { return _mm512_ternarylogic_epi32(mask, a, b, 0xCA); }

}  // namespace

void marchRaysAvx512(const uint32_t* volume, const int32_t* rays, int32_t count, uint32_t* colours) {
  const __m512i lowSix = _mm512_set1_epi32(kVoxelMask);
  const __m512i lowTwelve = _mm512_set1_epi32((kVoxelMask << 6) | kVoxelMask);
  const __m512i index18 = _mm512_set1_epi32((kVoxelMask << 12) | (kVoxelMask << 6) | kVoxelMask);
  const __m512i redBlue = _mm512_set1_epi32(static_cast<int32_t>(kRedBlueMask));
  for (int32_t r = 0; r < count; r += 16) {
    __m512i px = _mm512_loadu_si512(rays + r);
    __m512i py = _mm512_loadu_si512(rays + count + r);
    __m512i pz = _mm512_loadu_si512(rays + 2 * count + r);
    const __m512i stepX = _mm512_loadu_si512(rays + 3 * count + r);
    const __m512i stepY = _mm512_loadu_si512(rays + 4 * count + r);
    const __m512i stepZ = _mm512_loadu_si512(rays + 5 * count + r);
    __m512i sumRedBlue = _mm512_setzero_si512();
    __m512i sumAll = _mm512_setzero_si512();
    for (int32_t i = 0; i < kMarchSteps; ++i) {
      // x's whole part to bits 0..5, y's to 6..11, z's to 12..17: the
      // masked bits are the same for a logical shift as for the
      // arithmetic one.
      const __m512i x = _mm512_srli_epi32(px, 16);
      const __m512i y = _mm512_srli_epi32(py, 10);
      const __m512i z = _mm512_srli_epi32(pz, 4);
      const __m512i index = _mm512_and_si512(select(lowTwelve, select(lowSix, x, y), z), index18);
      const __m512i colour = _mm512_i32gather_epi32(index, volume, 4);
      sumRedBlue = _mm512_add_epi32(sumRedBlue, _mm512_and_si512(colour, redBlue));
      sumAll = _mm512_add_epi32(sumAll, colour);
      px = _mm512_add_epi32(px, stepX);
      py = _mm512_add_epi32(py, stepY);
      pz = _mm512_add_epi32(pz, stepZ);
    }
    alignas(64) uint32_t redBlueLanes[16], allLanes[16];
    _mm512_store_si512(redBlueLanes, sumRedBlue);
    _mm512_store_si512(allLanes, sumAll);
    for (int32_t lane = 0; lane < 16; ++lane) colours[r + lane] = averageColour(redBlueLanes[lane], allLanes[lane]);
  }
}

VELMOR_LEVEL_END(Avx512)
}  // namespace voxel_march

#endif
